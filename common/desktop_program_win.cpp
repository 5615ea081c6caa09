#include "common/desktop_program_win.h"

#include "common/call_thread_win.h"
#include "common/com_resources_win.h"
#include "common/one_run.h"
#include "common/one_run_win.h"
#include "common/platform_win.h"

namespace titleblock {

int RunDesktopProgram(const char* program_name, const char* progress_caption, void (&main)(Platform&)) {
  ComInitialization com;
  const CallThread calls_into_the_application;
  WinPlatform platform{program_name, progress_caption};
  const OneRun one_run{program_name};
  if (one_run.AnotherRunHoldsIt()) {
    platform.ShowMessage(AnotherRunMessage(one_run.RunningProgram()));
    return 0;
  }
  if (!ComStartedOrReported(com.result(), platform)) return 0;
  main(platform);
  platform.WaitWhileProgressWindowShown();
  return 0;
}

}  // namespace titleblock
