#include <thread>

#include "common/files/held_file_wait.h"

namespace titleblock {

namespace {

class SteadyClock : public WaitClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
  void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

WaitClock& SystemWaitClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace titleblock
