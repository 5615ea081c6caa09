// window_bench.exe: what one ProgressView.Advance costs with the real
// frmProgress on the screen, the programs' manifest and common controls
// included. Not a test: it prints one line. Run it through tools/bench-window.
//
//   window_bench.exe [advances]     (default 2000)
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "bench/advance_cost_win.h"
#include "common/base/error_state.h"

int wmain(int count, wchar_t** arguments) {
  using namespace titleblock;
  const int advances = count > 1 ? std::max(1, _wtoi(arguments[1])) : 2000;
  try {
    std::printf("Advance with the window: %.3f ms per call\n", MillisecondsPerAdvance(advances));
  } catch (const Failure& failure) {
    std::fprintf(stderr, "window_bench: %s (%ld)\n", DescriptionWithPlace(failure).c_str(),
                 static_cast<long>(failure.number));
    return 1;
  }
  return 0;
}
