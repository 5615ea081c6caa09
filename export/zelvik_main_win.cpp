// zelvik.exe: a desktop program without a main window that makes one export run.
#include <windows.h>

#include "common/desktop/desktop_program_win.h"
#include "export/start.h"

int WINAPI wWinMain(HINSTANCE /*unused*/, HINSTANCE /*unused*/, PWSTR /*unused*/, int /*unused*/) {
  using namespace titleblock;
  return RunDesktopProgram(zelvik::kProgramName, zelvik::kProgressCaption, zelvik::Main);
}
