#include <windows.h>

#include "common/files/held_file_wait.h"

namespace titleblock {

namespace {

class TickClock : public WaitClock {
 public:
  std::chrono::steady_clock::time_point Now() override {
    return std::chrono::steady_clock::time_point{std::chrono::milliseconds{GetTickCount64()}};
  }
  void Sleep(std::chrono::milliseconds duration) override { ::Sleep(static_cast<DWORD>(duration.count())); }
};

}  // namespace

WaitClock& SystemWaitClock() {
  static TickClock clock;
  return clock;
}

}  // namespace titleblock
