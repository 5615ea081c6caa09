#include "common/desktop/window_placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace titleblock {

namespace {

// A 1920 × 1080 primary monitor with its taskbar at the bottom, and a
// 2560 × 1440 one to its left, a little higher, with its taskbar at the top.
const std::vector<Monitor> kTwoMonitors = {
    {.area = {0, 0, 1920, 1080}, .work = {0, 0, 1920, 1040}, .primary = true},
    {.area = {-2560, -200, 0, 1240}, .work = {-2560, -160, 0, 1240}, .primary = false},
};

TEST(WindowPlacement, OpensCentredOnTheMonitorOfTheForegroundWindow) {
  const struct {
    const char* name;
    std::optional<ScreenRect> foreground;
    ScreenRect placed;  // a window of 400 × 150
  } cases[] = {
      {"Solid Edge on the primary monitor", ScreenRect{100, 100, 1800, 1000}, {760, 445, 1160, 595}},
      {"Solid Edge maximised on the left one", ScreenRect{-2568, -208, 8, 1248}, {-1480, 465, -1080, 615}},
      {"Solid Edge mostly on the left one", ScreenRect{-1500, 0, 300, 900}, {-1480, 465, -1080, 615}},
      {"Solid Edge mostly on the primary one", ScreenRect{-300, 0, 1500, 900}, {760, 445, 1160, 595}},
      {"no foreground window", std::nullopt, {760, 445, 1160, 595}},
      {"a foreground window on no monitor", ScreenRect{5000, 5000, 5100, 5100}, {760, 445, 1160, 595}},
  };
  for (const auto& [name, foreground, placed] : cases) {
    SCOPED_TRACE(name);
    const Monitor& monitor = MonitorOf(kTwoMonitors, foreground ? &*foreground : nullptr);
    const ScreenRect& work = monitor.work;
    EXPECT_EQ(CentredIn(work, 400, 150), placed);
  }
}

TEST(WindowPlacement, AWindowLargerThanTheWorkAreaKeepsItsTitleBarOnIt) {
  EXPECT_EQ(CentredIn({0, 0, 800, 600}, 1000, 700), (ScreenRect{0, 0, 1000, 700}));
  EXPECT_EQ(CentredIn({-2560, -160, 0, 1240}, 3000, 100), (ScreenRect{-2560, 490, 440, 590}));
}

TEST(WindowPlacement, WithoutAPrimaryMonitorTheFirstIsTaken) {
  const std::vector<Monitor> monitors = {{.area = {0, 0, 10, 10}, .work = {0, 0, 10, 10}},
                                         {.area = {10, 0, 20, 10}, .work = {10, 0, 20, 10}}};
  EXPECT_EQ(&MonitorOf(monitors, nullptr), monitors.data());
}

}  // namespace

}  // namespace titleblock
