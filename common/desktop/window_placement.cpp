#include "common/desktop/window_placement.h"

#include <algorithm>

namespace titleblock {

namespace {

long long Overlap(const ScreenRect& a, const ScreenRect& b) {
  const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

const Monitor& MonitorOf(const std::vector<Monitor>& monitors, const ScreenRect* window) {
  const Monitor* best = nullptr;
  long long best_overlap = 0;
  if (window)
    for (const Monitor& monitor : monitors)
      if (const long long overlap = Overlap(monitor.area, *window); overlap > best_overlap) {
        best = &monitor;
        best_overlap = overlap;
      }
  if (best) return *best;
  const auto primary = std::ranges::find_if(monitors, [](const Monitor& monitor) { return monitor.primary; });
  return primary != monitors.end() ? *primary : monitors.front();
}

ScreenRect CentredIn(const ScreenRect& work, int width, int height) {
  const int left = std::max(work.left, work.left + (work.right - work.left - width) / 2);
  const int top = std::max(work.top, work.top + (work.bottom - work.top - height) / 2);
  return {left, top, left + width, top + height};
}

}  // namespace titleblock
