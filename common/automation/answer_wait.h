// How long the programs wait for the CAD application to answer one call:
// a minute from its first attempt by default, whether the application turns
// the call away meanwhile or simply does not answer. An administrator may
// set another wait by policy (answer_wait_policy_win.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace titleblock {

inline constexpr std::uint32_t kDefaultAnswerWaitSeconds = 60;
inline constexpr std::uint32_t kLongestAnswerWaitSeconds = 3600;

// The wait in milliseconds for a policy value of `seconds` (nothing when no
// policy sets one): the default for none and for 0, an hour at most.
std::uint32_t AnswerWaitMsFor(std::optional<std::uint32_t> seconds);

// A call the application turns away is made again for `answer_wait_ms`, the
// last time after a pause of up to 2 s, or half the wait if that is shorter
// (RetryDelay); the program gives up waiting for a call only that pause and
// 3 s more after the wait, so that such a call ends with its rejection, as a
// call that never reached the application, and only one that the
// application took and did not answer ends given up on.
std::uint32_t GiveUpAfterMs(std::uint32_t answer_wait_ms);

// The milliseconds left of the wait for a call first made at `started`, at
// `now` (both of a millisecond tick count that wraps around), until
// GiveUpAfterMs; 0 once it is over.
std::uint32_t AnswerWaitLeft(std::uint32_t started, std::uint32_t now, std::uint32_t answer_wait_ms);

// Waits for an answer in as many pieces as `wait` takes: `wait(ms)` waits at
// most `ms` and tells whether the answer has come; it may return early
// without one (a message arrived). Gives true for an answer, false once the
// whole wait since the first reading of `clock` is over, however often
// `wait` returned early.
bool AnsweredWithinWait(std::uint32_t answer_wait_ms, const std::function<std::uint32_t()>& clock,
                        const std::function<bool(std::uint32_t ms)>& wait);

}  // namespace titleblock
