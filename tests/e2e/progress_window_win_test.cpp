// frmProgress as another process sees it while the programs run: caption,
// size and layout at 96 DPI and scaled at 144 and 192, the labels and the bar
// after the start and after each record. Empty sheets between the drawing's sheets hold the window in
// each state at a sheet's end long enough to be seen.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>

#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"

namespace titleblock {

namespace e2e {
namespace {

using Placement = std::tuple<std::string, LONG, LONG, LONG, LONG>;  // class, left, top, width, height

// The twips of the form's design divided by 15.
const std::vector<Placement> kLayoutAt96Dpi = {
    {"Static", 16, 40, 89, 25},              // Label1
    {"Static", 128, 40, 177, 25},            // lblTxtBox
    {"msctls_progress32", 16, 72, 289, 33},  // ProgressBar1
    {"Static", 312, 72, 49, 33},             // lblPro
};

// The form's design in twips: the client area, then each control as above.
constexpr SIZE kClientInTwips{5640, 1755};
const std::vector<Placement> kLayoutInTwips = {
    {"Static", 240, 600, 1335, 375},
    {"Static", 1920, 600, 2655, 375},
    {"msctls_progress32", 240, 1080, 4335, 495},
    {"Static", 4680, 1080, 735, 495},
};

LONG Pixels(LONG twips, int dpi) { return MulDiv(twips, dpi, 1440); }

std::vector<Placement> LayoutAt(int dpi) {
  std::vector<Placement> layout;
  for (const auto& [name, left, top, width, height] : kLayoutInTwips)
    layout.emplace_back(name, Pixels(left, dpi), Pixels(top, dpi), Pixels(width, dpi), Pixels(height, dpi));
  return layout;
}

std::vector<Placement> Layout(const ProgressState& state) {
  std::vector<Placement> layout;
  for (const Control& control : state.controls) {
    const RECT& r = control.bounds;
    layout.emplace_back(control.class_name, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  std::sort(layout.begin(), layout.end(), [](const Placement& a, const Placement& b) {
    return std::tie(std::get<2>(a), std::get<1>(a)) < std::tie(std::get<2>(b), std::get<1>(b));
  });
  return layout;
}

// What the labels and the bar say: the ID, the percentage and the bar's settings.
using Shown = std::tuple<std::string, std::string, std::int32_t, std::int32_t, std::int32_t>;

Shown ShownBy(const ProgressState& state) {
  return {state.id_label(), state.percent_label(), state.bar_minimum, state.bar_maximum, state.bar_position};
}

bool IsSubsequence(const std::vector<Shown>& part, const std::vector<Shown>& whole) {
  auto next = whole.begin();
  for (const Shown& shown : part) {
    next = std::find(next, whole.end(), shown);
    if (next == whole.end()) return false;
    ++next;
  }
  return true;
}

void ExpectTheSameWindowThroughout(const Outcome& outcome, const std::string& caption) {
  for (const ProgressState& state : outcome.progress_states) {
    SCOPED_TRACE(testing::PrintToString(state));
    EXPECT_EQ(state.caption, caption);
    EXPECT_EQ(state.client.cx, 376);
    EXPECT_EQ(state.client.cy, 117);
    EXPECT_EQ(Layout(state), kLayoutAt96Dpi);
    ASSERT_EQ(state.labels.size(), 3u);
    EXPECT_EQ(state.labels[0], "In Progress");
  }
}

TEST(ProgressWindow, ExportShowsEveryRecordItWritesAndGoesWithTheRun) {
  const Outcome outcome = RunProgram(
      kZelvik, {.drawing = WithEmptySheets(DrawingFile("three_sheets.json"), 8), .screenshot = "progress-window"});
  ASSERT_FALSE(outcome.progress_states.empty());
  ExpectTheSameWindowThroughout(outcome, "Drimlok");

  // Start(6), then Advance(done, 6, ID) for T1, Q1 of each sheet.
  const std::vector<Shown> every_state = {{"", "", 1, 6, 1},        {"T1", " 17 %", 1, 6, 1}, {"Q1", " 33 %", 1, 6, 2},
                                          {"T1", " 50 %", 1, 6, 3}, {"Q1", " 67 %", 1, 6, 4}, {"T1", " 83 %", 1, 6, 5},
                                          {"Q1", " 100 %", 1, 6, 6}};
  std::vector<Shown> seen;
  for (const ProgressState& state : outcome.progress_states) seen.push_back(ShownBy(state));
  EXPECT_TRUE(IsSubsequence(seen, every_state)) << testing::PrintToString(seen);
  const std::vector<Shown> at_the_sheets_ends = {every_state[0], every_state[2], every_state[4], every_state[6]};
  EXPECT_TRUE(IsSubsequence(at_the_sheets_ends, seen)) << testing::PrintToString(seen);

  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  EXPECT_TRUE(std::filesystem::exists(OutputFolder() / "screenshots" / "progress-window.bmp"));
}

// The screenshots <output>/screenshots/progress-window-<dpi>dpi.png show the
// same window at each size, every text whole.
TEST(ProgressWindow, ScalesItsLayoutToTheScreensDpi) {
  for (const int dpi : {96, 144, 192}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    const ScreenDpiSetting setting{static_cast<DWORD>(dpi)};
    const std::string screenshot = "progress-window-" + std::to_string(dpi) + "dpi";
    const Outcome outcome = RunProgram(
        kZelvik, {.drawing = WithEmptySheets(DrawingFile("three_sheets.json"), 4), .screenshot = screenshot});
    ASSERT_FALSE(outcome.progress_states.empty());
    for (const ProgressState& state : outcome.progress_states) {
      SCOPED_TRACE(testing::PrintToString(state));
      EXPECT_EQ(state.client.cx, Pixels(kClientInTwips.cx, dpi));
      EXPECT_EQ(state.client.cy, Pixels(kClientInTwips.cy, dpi));
      EXPECT_EQ(Layout(state), LayoutAt(dpi));
      ASSERT_EQ(state.labels.size(), 3U);
      EXPECT_EQ(state.labels[0], "In Progress");
    }
    EXPECT_TRUE(outcome.ended);
    EXPECT_TRUE(std::filesystem::exists(OutputFolder() / "screenshots" / (screenshot + ".bmp")));
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
