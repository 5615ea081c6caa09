#include "common/desktop/window_placement_win.h"

#include <new>
#include <vector>

namespace titleblock {

namespace {

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

struct MonitorList {
  std::vector<Monitor> monitors;
  bool complete = true;
};

// Called by Windows, so it lets nothing escape: a list it cannot grow ends
// the enumeration and is marked incomplete.
BOOL CALLBACK AddMonitor(HMONITOR handle, HDC /*unused*/, RECT* /*unused*/, LPARAM list) noexcept {
  auto& listed = *reinterpret_cast<MonitorList*>(list);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(handle, &info) == 0) return TRUE;
  try {
    listed.monitors.push_back(
        {FromRect(info.rcMonitor), FromRect(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  } catch (const std::bad_alloc&) {
    listed.complete = false;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

ScreenRect WorkAreaFor(HWND placed_by) noexcept {
  MonitorList listed;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&listed));
  if (!listed.complete || listed.monitors.empty())
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT window;
  const bool known = placed_by != nullptr && GetWindowRect(placed_by, &window) != 0;
  const ScreenRect rect = known ? FromRect(window) : ScreenRect{};
  return MonitorOf(listed.monitors, known ? &rect : nullptr).work;
}

}  // namespace titleblock
