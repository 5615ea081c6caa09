// Where the progress window opens: centred on the monitor of the window that
// had the foreground when the program started (Solid Edge's, when started
// from there), on the primary monitor when that window is on none.
#pragma once

#include <vector>

namespace titleblock {

struct ScreenRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct Monitor {
  ScreenRect area;  // the whole monitor
  ScreenRect work;  // without the taskbar
  bool primary = false;
};

// The monitor that holds the largest part of `window`; the primary one (or
// the first) when `window` is on none, or there is no such window. `monitors`
// must not be empty.
const Monitor& MonitorOf(const std::vector<Monitor>& monitors, const ScreenRect* window);

// A window of `width` × `height` centred in `work`; one larger than `work`
// keeps its top left corner (its title bar) on it.
ScreenRect CentredIn(const ScreenRect& work, int width, int height);

}  // namespace titleblock
