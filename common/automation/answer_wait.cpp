#include "common/automation/answer_wait.h"

namespace titleblock {

std::uint32_t AnswerWaitLeft(std::uint32_t started, std::uint32_t now) {
  const std::uint32_t waited = now - started;  // modulo 2^32: right across a wrap of the count
  return waited >= kGiveUpAfterMs ? 0 : kGiveUpAfterMs - waited;
}

bool AnsweredWithinWait(const std::function<std::uint32_t()>& clock,
                        const std::function<bool(std::uint32_t ms)>& wait) {
  const std::uint32_t started = clock();
  for (;;) {
    const std::uint32_t left = AnswerWaitLeft(started, clock());
    if (left == 0) return wait(0);
    if (wait(left)) return true;
  }
}

}  // namespace titleblock
