// zelvik.exe: a desktop program without a main window that makes one export run.
#include <windows.h>

#include "common/com_message_filter_win.h"
#include "common/com_resources_win.h"
#include "common/one_run.h"
#include "common/one_run_win.h"
#include "common/platform_win.h"
#include "export/start.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace titleblock;
  ComInitialization com;
  RetryingMessageFilter busy_application;
  MessageFilterRegistration retry_while_busy{&busy_application};
  WinPlatform platform{zelvik::kProgramName, zelvik::kProgressCaption};
  const OneRun one_run{zelvik::kProgramName};
  if (one_run.AnotherRunHoldsIt()) {
    platform.ShowMessage(AnotherRunMessage(one_run.RunningProgram()));
    return 0;
  }
  if (!ComStartedOrReported(com.result(), platform)) return 0;
  zelvik::Main(platform);
  platform.WaitWhileProgressWindowShown();
  return 0;
}
