// A file that another program holds for a moment: a virus scanner, the
// search indexer or a sync client opens a file just written, or about to be
// read, and lets go a moment later. The file functions try again for a short,
// bounded time before a failure counts.
#pragma once

#include <chrono>
#include <functional>

namespace titleblock {

// How long a held file is waited for: a scanner's moment, not a program
// that keeps the file open.
inline constexpr std::chrono::milliseconds kHeldFileWait{2000};

// What the waiting goes by; the tests give it a clock of their own.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::chrono::steady_clock::time_point Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The machine's clock.
WaitClock& SystemWaitClock();

// Runs `attempt` once, and again after a short pause each time it gives
// true (it failed because the file was held), until kHeldFileWait has passed
// since the first attempt; the last attempt comes at the end of that time.
// Gives false when the file was still held then. An attempt that succeeds, or
// fails in a way that no waiting mends, gives false and ends the waiting.
bool WaitWhileHeld(WaitClock& clock, const std::function<bool()>& attempt);

}  // namespace titleblock
