#include "bench/advance_cost_win.h"

#include <cstdio>

#include "cadsim/stopwatch_win.h"
#include "common/base/error_state.h"
#include "common/desktop/platform_win.h"
#include "common/run/progress_view.h"
#include "export/start.h"

namespace titleblock {

double MillisecondsPerAdvance(int advances) {
  WinPlatform platform{zelvik::kProgramName, zelvik::kProgressCaption};
  ErrorState errors;
  ProgressView view{errors, platform};
  view.Start(advances);
  char id[16];
  const Stopwatch watch;
  for (int done = 1; done <= advances; ++done) {
    std::snprintf(id, sizeof id, "T%d", done);
    view.Advance(done, advances, id);
  }
  const double milliseconds = watch.Milliseconds();
  view.Close();
  if (errors.failed()) Fail(errors.number(), "a step of the progress window failed");
  return milliseconds / advances;
}

}  // namespace titleblock
