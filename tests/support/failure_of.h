// What a statement throws, for tests that check which failure a call gives.
#pragma once

#include <cstdint>
#include <functional>

#include "common/base/error_state.h"

namespace titleblock {

// The failure the call threw, or a Failure with number 0 when it threw none.
inline Failure FailureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Failure& failure) {
    return failure;
  }
  return Failure{};
}

inline std::int32_t FailureNumber(const std::function<void()>& call) { return FailureOf(call).number; }

}  // namespace titleblock
