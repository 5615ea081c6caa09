// The monitors as Windows gives them, for the placement of a window
// (window_placement.h).
#pragma once

#include <windows.h>

#include "common/desktop/window_placement.h"

namespace titleblock {

// The work area of the monitor the window `placed_by` is on (MonitorOf); the
// primary screen's whole area when the monitors cannot be listed.
ScreenRect WorkAreaFor(HWND placed_by) noexcept;

}  // namespace titleblock
