#include "common/automation/answer_wait.h"

#include <algorithm>

namespace titleblock {

std::uint32_t AnswerWaitMsFor(std::optional<std::uint32_t> seconds) {
  if (!seconds || *seconds == 0) return kDefaultAnswerWaitSeconds * 1000;
  return std::min(*seconds, kLongestAnswerWaitSeconds) * 1000;
}

std::uint32_t GiveUpAfterMs(std::uint32_t answer_wait_ms) {
  return answer_wait_ms + std::min<std::uint32_t>(answer_wait_ms / 2, 2000) + 3000;
}

std::uint32_t AnswerWaitLeft(std::uint32_t started, std::uint32_t now, std::uint32_t answer_wait_ms) {
  const std::uint32_t give_up_after = GiveUpAfterMs(answer_wait_ms);
  const std::uint32_t waited = now - started;  // modulo 2^32: right across a wrap of the count
  return waited >= give_up_after ? 0 : give_up_after - waited;
}

bool AnsweredWithinWait(std::uint32_t answer_wait_ms, const std::function<std::uint32_t()>& clock,
                        const std::function<bool(std::uint32_t ms)>& wait) {
  const std::uint32_t started = clock();
  for (;;) {
    const std::uint32_t left = AnswerWaitLeft(started, clock(), answer_wait_ms);
    if (left == 0) return wait(0);
    if (wait(left)) return true;
  }
}

}  // namespace titleblock
