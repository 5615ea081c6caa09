// Waiting out another program's moment with a file, on a clock of the test's
// own: a file let go within the wait is taken, one held longer fails at the
// end of the wait and no later, a failure that waiting does not mend costs
// no wait at all.
#include "common/files/held_file_wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace titleblock {

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class FakeClock : public WaitClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return start + elapsed; }
  void Sleep(milliseconds duration) override {
    EXPECT_GT(duration, 0ms);
    elapsed += duration;
  }
  milliseconds Elapsed() const { return elapsed; }

  const std::chrono::steady_clock::time_point start{};
  milliseconds elapsed{0};
};

// A file that another program holds until `released`, on the fake clock;
// every attempt's time is kept.
struct HeldFile {
  FakeClock& clock;
  milliseconds released;
  std::vector<milliseconds> attempts{};

  // As an attempt gives it: true while the file is held.
  bool Attempt() {
    attempts.push_back(clock.Elapsed());
    return clock.Elapsed() < released;
  }
};

TEST(WaitWhileHeld, AFileLetGoWithinTheWaitIsTakenSoonAfter) {
  for (const milliseconds released : {1ms, 300ms, 1000ms, 1999ms, 2000ms}) {
    SCOPED_TRACE(released.count());
    FakeClock clock;
    HeldFile file{clock, released};
    EXPECT_TRUE(WaitWhileHeld(clock, [&] { return file.Attempt(); }));
    EXPECT_GE(clock.Elapsed(), released);
    EXPECT_LE(clock.Elapsed(), released + 200ms) << "no pause is longer than 200 ms";
    EXPECT_LE(file.attempts.size(), 20U);
  }
}

TEST(WaitWhileHeld, AFileHeldLongerFailsAtTheEndOfTheWaitAfterAFewAttempts) {
  FakeClock clock;
  HeldFile file{clock, 1h};
  EXPECT_FALSE(WaitWhileHeld(clock, [&] { return file.Attempt(); }));
  EXPECT_EQ(clock.Elapsed(), kHeldFileWait);
  ASSERT_FALSE(file.attempts.empty());
  EXPECT_EQ(file.attempts.front(), 0ms);
  EXPECT_EQ(file.attempts.back(), kHeldFileWait) << "the last attempt at the end of the wait";
  EXPECT_LE(file.attempts.size(), 20U);
  EXPECT_GE(file.attempts.size(), 5U) << "a scanner's moment is looked at often at first";
}

TEST(WaitWhileHeld, AnAttemptThatSucceedsOrFailsForGoodEndsTheWaitAtOnce) {
  FakeClock clock;
  int attempts = 0;
  EXPECT_TRUE(WaitWhileHeld(clock, [&] {
    ++attempts;
    return false;
  }));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(clock.Elapsed(), 0ms);
}

}  // namespace

}  // namespace titleblock
