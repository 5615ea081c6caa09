#include "common/automation/call_decision.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace titleblock {

namespace {

TEST(CallDecision, TheProgramGivesUpOnlyWhileTheCallThreadIsInsideAnAttempt) {
  CallDecision decision;
  decision.Begin();
  EXPECT_FALSE(decision.GiveUp()) << "the call thread works on its caller's data";
  decision.EnterCall();
  EXPECT_TRUE(decision.GiveUp());
  EXPECT_TRUE(decision.GiveUp()) << "asked again, still given up";
  EXPECT_FALSE(decision.LeaveCall()) << "the call thread learns it and goes no further";
  decision.EnterCall();
  EXPECT_TRUE(decision.GivenUp()) << "a later attempt does not take the decision back";
  decision.Begin();
  decision.EnterCall();
  EXPECT_TRUE(decision.LeaveCall());
  EXPECT_FALSE(decision.GiveUp());
}

// Both sides of the race at full speed: the call thread writes into its
// caller's frame after each attempt that it may leave, the program gives up
// at some moment and from then on owns the frame. No write may come after a
// give-up that succeeded, nor may the call thread go on after it.
TEST(CallDecision, NoWriteIntoTheCallersFrameAfterTheProgramGaveUp) {
  for (int round = 0; round < 200; ++round) {
    CallDecision decision;
    decision.Begin();
    std::atomic<bool> given_up{false};
    std::atomic<int> writes_after_give_up{0};
    std::atomic<bool> stopped{false};
    std::thread call_thread([&] {
      for (int attempt = 0; attempt < 100000; ++attempt) {
        decision.EnterCall();
        if (!decision.LeaveCall()) {
          stopped = true;
          return;
        }
        if (given_up.load()) ++writes_after_give_up;  // the caller's frame, written
      }
    });
    bool gave_up = false;
    for (int tries = 0; tries < 1000000 && !gave_up; ++tries) gave_up = decision.GiveUp();
    if (gave_up) given_up = true;
    call_thread.join();
    EXPECT_EQ(writes_after_give_up.load(), 0) << "round " << round;
    EXPECT_EQ(stopped.load(), gave_up) << "round " << round;
  }
}

}  // namespace

}  // namespace titleblock
