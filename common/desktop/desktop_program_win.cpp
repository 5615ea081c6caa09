#include "common/desktop/desktop_program_win.h"

#include <optional>
#include <string>

#include "common/automation/call_thread_win.h"
#include "common/automation/com_owners_win.h"
#include "common/desktop/one_run.h"
#include "common/desktop/one_run_win.h"
#include "common/desktop/platform_win.h"
#include "common/run/connection.h"

namespace titleblock {

bool ComStartedOrReported(HRESULT start, Platform& platform) {
  if (SUCCEEDED(start)) return true;
  platform.ShowMessage(std::string{kNoConnectionMessage});
  return false;
}

int RunDesktopProgram(const char* program_name, const char* progress_caption, ExitCode (&main)(Platform&)) {
  ComInitialization com;
  const CallThread calls_into_the_application;
  WinPlatform platform{program_name, progress_caption};
  std::optional<OneRun> one_run{std::in_place, program_name};
  if (one_run->AnotherRunHoldsIt()) {
    // The lock is let go before the message: a run that ends while it is
    // open leaves the next start free.
    const std::string message = AnotherRunMessage(OneRun::RunningProgram());
    one_run.reset();
    platform.ShowMessage(message);
    return static_cast<int>(ExitCode::AnotherRun);
  }
  if (!ComStartedOrReported(com.result(), platform)) return static_cast<int>(ExitCode::NoConnection);
  const ExitCode end = main(platform);
  platform.WaitWhileProgressWindowShown();
  return static_cast<int>(end);
}

}  // namespace titleblock
