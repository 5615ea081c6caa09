#include "common/automation/answer_wait.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace titleblock {

namespace {

// A clock that only the waits move on: each wait lasts `piece` ms or until
// the answer comes at `answer_at` (if ever), whichever is first.
struct FakeCall {
  std::uint32_t now;
  std::optional<std::uint32_t> answer_at;
  std::uint32_t piece;  // how long a wait lasts before a message ends it early
  std::uint32_t answer_wait_ms = kDefaultAnswerWaitSeconds * 1000;
  int waits = 0;

  bool Run() {
    const std::uint32_t start = now;
    return AnsweredWithinWait(
        answer_wait_ms, [&] { return now; },
        [&](std::uint32_t ms) {
          ++waits;
          const std::uint32_t until = now + std::min(ms, piece);
          if (answer_at && *answer_at - start <= until - start) {
            now = *answer_at;
            return true;
          }
          now = until;
          return false;
        });
  }
};

TEST(AnswerWait, EndsAMinuteAndAFewSecondsAfterTheFirstAttemptHoweverOftenAMessageWakesIt) {
  const struct {
    const char* name;
    std::uint32_t start;
    std::optional<std::uint32_t> answer_after;
    std::uint32_t piece;
    bool answered;
    std::uint32_t waited;
  } cases[] = {
      {"answered at once", 1000, 0, 65000, true, 0},
      {"answered just within the wait", 1000, 64999, 65000, true, 64999},
      {"answered just after it", 1000, 65001, 65000, false, 65000},
      {"never answered, no message meanwhile", 1000, std::nullopt, 65000, false, 65000},
      {"never answered, a message every 250 ms", 1000, std::nullopt, 250, false, 65000},
      {"never answered, a message every 7 s", 1000, std::nullopt, 7000, false, 65000},
      {"answered late in a stream of messages", 1000, 45000, 250, true, 45000},
      {"the tick count wraps during the wait", 0xFFFFF000U, std::nullopt, 1000, false, 65000},
  };
  for (const auto& [name, start, answer_after, piece, answered, waited] : cases) {
    SCOPED_TRACE(name);
    FakeCall call{.now = start, .answer_at = {}, .piece = piece};
    if (answer_after) call.answer_at = start + *answer_after;
    EXPECT_EQ(call.Run(), answered);
    EXPECT_EQ(call.now - start, waited);
  }
}

TEST(AnswerWait, LeftIsTheRestOfTheWait) {
  constexpr std::uint32_t kMinute = 60000;
  EXPECT_EQ(AnswerWaitLeft(100, 100, kMinute), 65000U);
  EXPECT_EQ(AnswerWaitLeft(100, 30100, kMinute), 35000U);
  EXPECT_EQ(AnswerWaitLeft(100, 60100, kMinute), 5000U) << "the last rejected attempt may still be under way";
  EXPECT_EQ(AnswerWaitLeft(100, 65100, kMinute), 0U);
  EXPECT_EQ(AnswerWaitLeft(100, 99, kMinute), 0U) << "a clock before the start is a whole wrap later";
  EXPECT_EQ(AnswerWaitLeft(0xFFFFFF00U, 0x100U, kMinute), 65000U - 0x200U);
}

// The last pause before a retry is half the wait at most, so a short wait
// ends with a shorter grace after it than a minute's 5 s.
TEST(AnswerWait, AShortWaitEndsSoonAfterItsLimit) {
  EXPECT_EQ(GiveUpAfterMs(60000), 65000U);
  EXPECT_EQ(GiveUpAfterMs(2000), 6000U);
  EXPECT_EQ(GiveUpAfterMs(1000), 4500U);
  FakeCall call{.now = 500, .answer_at = {}, .piece = 250, .answer_wait_ms = 2000};
  EXPECT_FALSE(call.Run());
  EXPECT_EQ(call.now - 500, 6000U);
}

TEST(AnswerWait, APolicyValueSetsTheWaitWithinOneSecondAndAnHour) {
  const struct {
    std::optional<std::uint32_t> seconds;
    std::uint32_t wait_ms;
  } cases[] = {{std::nullopt, 60000}, {0, 60000},      {1, 1000},       {2, 2000},
               {300, 300000},         {3600, 3600000}, {3601, 3600000}, {0xFFFFFFFFU, 3600000}};
  for (const auto& [seconds, wait_ms] : cases)
    EXPECT_EQ(AnswerWaitMsFor(seconds), wait_ms) << (seconds ? std::to_string(*seconds) : "none");
}

}  // namespace

}  // namespace titleblock
