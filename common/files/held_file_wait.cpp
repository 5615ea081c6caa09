#include "common/files/held_file_wait.h"

#include <algorithm>

namespace titleblock {

// The pauses grow from 10 ms to 200 ms: a scanner's moment is mostly over
// within the first few, and a file held longer costs few attempts.
bool WaitWhileHeld(WaitClock& clock, const std::function<bool()>& attempt) {
  using std::chrono::milliseconds;
  const auto start = clock.Now();
  milliseconds pause{10};
  for (;;) {
    if (!attempt()) return true;
    const auto waited = std::chrono::duration_cast<milliseconds>(clock.Now() - start);
    if (waited >= kHeldFileWait) return false;
    clock.Sleep(std::min(pause, kHeldFileWait - waited));
    pause = std::min(pause * 2, milliseconds{200});
  }
}

}  // namespace titleblock
