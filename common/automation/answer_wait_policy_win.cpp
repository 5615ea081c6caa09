#include "common/automation/answer_wait_policy_win.h"

#include <windows.h>

#include <optional>

#include "common/automation/answer_wait.h"

namespace titleblock {

namespace {

std::optional<std::uint32_t> PolicySeconds(HKEY root) {
  DWORD seconds = 0, size = sizeof seconds;
  if (RegGetValueW(root, kPolicyKey, kAnswerWaitValue, RRF_RT_REG_DWORD, nullptr, &seconds, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return seconds;
}

}  // namespace

std::uint32_t AnswerWaitMs() {
  static const std::uint32_t wait_ms = [] {
    std::optional<std::uint32_t> seconds = PolicySeconds(HKEY_LOCAL_MACHINE);
    if (!seconds) seconds = PolicySeconds(HKEY_CURRENT_USER);
    return AnswerWaitMsFor(seconds);
  }();
  return wait_ms;
}

}  // namespace titleblock
