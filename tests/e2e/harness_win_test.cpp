// The driver's own checks against a probe program that misbehaves on purpose:
// a driver that missed an icon, a second button or a hung program would let
// every case of the programs pass unseen.
#include "tests/e2e/harness_win.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace titleblock {

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The probe's plain box is not topmost, which the driver sees; whether it
// has the foreground is left to the window system.
TEST(Driver, ReadsAMessageBoxAndPressesOk) {
  const Outcome outcome = RunProgram(kProbe, {.arguments = L"box 0"});
  ASSERT_EQ(outcome.message_boxes.size(), 1u);
  MessageBoxSeen plain = OkBox("probe", "Prüfung läuft");
  plain.topmost = false;
  plain.foreground = outcome.message_boxes[0].foreground;
  EXPECT_EQ(outcome.message_boxes, std::vector{plain});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, IDOK);
}

TEST(Driver, SeesAnIconAndFurtherButtonsAndStillPressesOk) {
  const Outcome outcome = RunProgram(kProbe, {.arguments = L"box 0x11"});  // MB_OKCANCEL | MB_ICONHAND
  ASSERT_EQ(outcome.message_boxes.size(), 1u);
  EXPECT_EQ(outcome.message_boxes[0].buttons, (std::vector<std::string>{"OK", "Abbrechen"}));
  EXPECT_TRUE(outcome.message_boxes[0].icon);
  EXPECT_EQ(outcome.exit_code, IDOK);
}

TEST(Driver, ReadsAWindowLeftOpenAndClosesIt) {
  const Outcome outcome = RunProgram(kProbe, {.screenshot = "probe-window", .arguments = L"window"});
  ASSERT_TRUE(outcome.kept_open);
  EXPECT_EQ(outcome.kept_open->caption, "Sonde");
  EXPECT_EQ(outcome.kept_open->client.cx, 376);
  EXPECT_EQ(outcome.kept_open->client.cy, 117);
  EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "Ä1", " 40 %"}));
  EXPECT_EQ(outcome.kept_open->bar_minimum, 1);
  EXPECT_EQ(outcome.kept_open->bar_maximum, 10);
  EXPECT_EQ(outcome.kept_open->bar_position, 4);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 7);
  EXPECT_TRUE(std::filesystem::exists(OutputFolder() / "screenshots" / "probe-window.bmp"));
}

TEST(Driver, KillsAProgramThatDoesNotEnd) {
  static Outcome outcome;
  EXPECT_NONFATAL_FAILURE(outcome = RunProgram(kProbe, {.arguments = L"hang", .timeout = 1s}), "did not end within");
  EXPECT_FALSE(outcome.ended);
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
