#include "common/run/progress_view.h"

#include <cmath>

namespace titleblock {

ProgressWindow& ProgressView::Window() { return platform_.OpenProgressWindow(); }

void ProgressView::Start(std::int32_t total) {
  errors_.step([&] { Window().SetBarMinimum(1); });
  errors_.step([&] { Window().SetBarMaximum(static_cast<float>(total)); });
  errors_.step([&] { Window().SetBarValue(1); });
  errors_.step([&] { Window().Show(); });
}

// The repaint comes before the percentage: the screen shows the new bar and ID
// with the previous percentage, which reaches the screen at the next repaint.
// Nothing more is shown in a window the user closed.
void ProgressView::Advance(std::int32_t done, std::int32_t total, const std::string& id) {
  if (CheckClosedByUser()) return;
  errors_.step([&] { Window().SetBarValue(static_cast<float>(done)); });
  errors_.step([&] { Window().SetTxtBoxCaption(id); });
  errors_.step([&] { Window().Repaint(); });
  errors_.step([&] { Window().SetProCaption(PercentageText(done, total)); });
}

bool ProgressView::CheckClosedByUser() {
  if (errors_.cancelled()) return true;
  errors_.step([&] {
    if (Window().ClosedByUser())
      throw Failure{errors::kCancelled, "the progress window was closed", FailureKind::Cancelled,
                    SourcePlace::Of(__FILE__, __LINE__)};
  });
  return errors_.cancelled();
}

void ProgressView::Hide() {
  errors_.step([&] { Window().Hide(); });
}

// A window that was never used is not created just to be removed.
void ProgressView::Close() {
  errors_.step([&] { platform_.RemoveProgressWindow(); });
}

std::string PercentageText(std::int32_t done, std::int32_t total) {
  std::int32_t hundredfold = 0;
  if (__builtin_mul_overflow(done, 100, &hundredfold)) Fail(errors::kOverflow, "done × 100 leaves 32 bits");
  if (total == 0) Fail(errors::kDivisionByZero, "total of 0");
  // |done × 100| < 2^31 and |total| ≥ 1: the quotient is finite, never NaN,
  // and fits 32 bits once rounded.
  const auto percent =
      static_cast<std::int32_t>(std::nearbyint(static_cast<double>(hundredfold) / static_cast<double>(total)));
  std::string text = percent < 0 ? "" : " ";
  text += std::to_string(percent);
  text += " %";
  return text;
}

}  // namespace titleblock
