// ProgressView: the four operations the runs drive frmProgress with. Each
// numbered step is a statement of its own under the run's error state.
#pragma once

#include <cstdint>
#include <string>

#include "common/base/error_state.h"
#include "common/run/platform.h"

namespace titleblock {

class ProgressView {
 public:
  ProgressView(ErrorState& errors, Platform& platform) : errors_(errors), platform_(platform) {}

  void Start(std::int32_t total);
  void Advance(std::int32_t done, std::int32_t total, const std::string& id);
  void Hide();
  void Close();
  // A window the user closed stops the run: the error state records it as
  // cancelled (FailureKind::Cancelled). Advance asks it first.
  bool CheckClosedByUser();

 private:
  ProgressWindow& Window();

  ErrorState& errors_;
  Platform& platform_;
};

// The percentage label's text: " 33 %" for 1 of 3. Throws errors::kOverflow
// when done × 100 leaves 32 bits, errors::kDivisionByZero for a total of 0.
std::string PercentageText(std::int32_t done, std::int32_t total);

}  // namespace titleblock
