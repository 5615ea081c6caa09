// pranmor.exe: a desktop program without a main window that makes one import run.
#include <windows.h>

#include "common/desktop/desktop_program_win.h"
#include "import/start.h"

int WINAPI wWinMain(HINSTANCE /*unused*/, HINSTANCE /*unused*/, PWSTR /*unused*/, int /*unused*/) {
  using namespace titleblock;
  return RunDesktopProgram(pranmor::kProgramName, pranmor::kProgressCaption, pranmor::Main);
}
