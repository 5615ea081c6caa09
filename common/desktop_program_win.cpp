#include "common/desktop_program_win.h"

#include <string>

#include "common/com_message_filter_win.h"
#include "common/connection.h"
#include "common/one_run.h"
#include "common/one_run_win.h"
#include "common/platform_win.h"
#include "common/win_resources_win.h"

namespace titleblock {

bool ComStartedOrReported(HRESULT start, Platform& platform) {
  if (SUCCEEDED(start)) return true;
  platform.ShowMessage(std::string{kNoConnectionMessage});
  return false;
}

int RunDesktopProgram(const char* program_name, const char* progress_caption, ExitCode (&main)(Platform&)) {
  ComInitialization com;
  RetryingMessageFilter busy_application;
  MessageFilterRegistration retry_while_busy{&busy_application};
  WinPlatform platform{program_name, progress_caption};
  const OneRun one_run{program_name};
  if (one_run.AnotherRunHoldsIt()) {
    platform.ShowMessage(AnotherRunMessage(OneRun::RunningProgram()));
    return static_cast<int>(ExitCode::AnotherRun);
  }
  if (!ComStartedOrReported(com.result(), platform)) return static_cast<int>(ExitCode::NoConnection);
  const ExitCode end = main(platform);
  platform.WaitWhileProgressWindowShown();
  return static_cast<int>(end);
}

}  // namespace titleblock
