// How long the programs wait for the CAD application to answer one call:
// a minute from its first attempt, whether the application turns the call
// away meanwhile or simply does not answer.
#pragma once

#include <cstdint>
#include <functional>

namespace titleblock {

inline constexpr std::uint32_t kAnswerWaitMs = 60000;
// A call the application turns away is made again for that minute, the last
// time after a pause of up to 2 s (RetryDelay); the program gives up waiting
// for a call only a few seconds after the minute, so that such a call ends
// with its rejection, as a call that never reached the application, and only
// one that the application took and did not answer ends given up on.
inline constexpr std::uint32_t kGiveUpAfterMs = kAnswerWaitMs + 5000;

// The milliseconds left of the wait for a call first made at `started`, at
// `now` (both of a millisecond tick count that wraps around), until
// kGiveUpAfterMs; 0 once it is over.
std::uint32_t AnswerWaitLeft(std::uint32_t started, std::uint32_t now);

// Waits for an answer in as many pieces as `wait` takes: `wait(ms)` waits at
// most `ms` and tells whether the answer has come; it may return early
// without one (a message arrived). Gives true for an answer, false once the
// whole wait since the first reading of `clock` is over, however often
// `wait` returned early.
bool AnsweredWithinWait(const std::function<std::uint32_t()>& clock, const std::function<bool(std::uint32_t ms)>& wait);

}  // namespace titleblock
