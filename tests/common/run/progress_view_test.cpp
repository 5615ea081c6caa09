#include "common/run/progress_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace titleblock {

namespace {

using Log = std::vector<std::string>;

class ProgressViewCalls : public testing::Test {
 protected:
  FakePlatform platform;
  ErrorState errors;
  ProgressView view{errors, platform};
};

TEST_F(ProgressViewCalls, StartSetsTheBarThenShowsTheWindow) {
  view.Start(5);
  EXPECT_EQ(platform.window_log, (Log{"create", "SetBarMinimum 1", "SetBarMaximum 5", "SetBarValue 1", "Show"}));
  EXPECT_TRUE(platform.window->shown);
  EXPECT_EQ(platform.window->txt_box_caption, "");
  EXPECT_EQ(platform.window->pro_caption, "");
  EXPECT_FALSE(errors.failed());
}

TEST_F(ProgressViewCalls, AdvanceRepaintsBeforeItSetsThePercentage) {
  view.Start(5);
  platform.window_log.clear();
  view.Advance(2, 5, "T2");
  EXPECT_EQ(platform.window_log, (Log{"SetBarValue 2", "SetTxtBoxCaption T2", "Repaint", "SetProCaption  40 %"}));
  EXPECT_FALSE(errors.failed());
}

TEST_F(ProgressViewCalls, EachRepaintShowsThePreviousPercentage) {
  struct Screen {
    float bar;
    std::string id, percentage;
  };
  std::vector<Screen> repaints;
  platform.refuse_window_call = [&](const std::string& call) {
    if (call == "Repaint") {
      const RecordingProgressWindow& window = *platform.window;
      repaints.push_back({window.bar_value, window.txt_box_caption, window.pro_caption});
    }
    return false;
  };
  view.Start(2);
  view.Advance(1, 2, "T1");
  view.Advance(2, 2, "T2");
  ASSERT_EQ(repaints.size(), 2U);
  EXPECT_EQ(repaints[0].bar, 1);
  EXPECT_EQ(repaints[0].id, "T1");
  EXPECT_EQ(repaints[0].percentage, "");
  EXPECT_EQ(repaints[1].bar, 2);
  EXPECT_EQ(repaints[1].id, "T2");
  EXPECT_EQ(repaints[1].percentage, " 50 %");
  EXPECT_EQ(platform.window->pro_caption, " 100 %");
}

struct PercentageCase {
  std::int32_t done, total;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const PercentageCase& c) {
  return out << c.done << " of " << c.total << " gives \"" << c.text << "\"";
}

class ProgressViewPercentageText : public testing::TestWithParam<PercentageCase> {};

TEST_P(ProgressViewPercentageText, RoundsHalfToEvenWithASignColumn) {
  EXPECT_EQ(PercentageText(GetParam().done, GetParam().total), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressViewPercentageText,
    testing::Values(PercentageCase{1, 3, " 33 %"}, PercentageCase{2, 3, " 67 %"}, PercentageCase{1, 8, " 12 %"},
                    PercentageCase{3, 8, " 38 %"}, PercentageCase{5, 8, " 62 %"}, PercentageCase{7, 8, " 88 %"},
                    PercentageCase{1, 200, " 0 %"}, PercentageCase{3, 200, " 2 %"}, PercentageCase{5, 200, " 2 %"},
                    PercentageCase{8, 8, " 100 %"}, PercentageCase{0, 5, " 0 %"}, PercentageCase{6, 5, " 120 %"},
                    PercentageCase{-1, 8, "-12 %"}, PercentageCase{-3, 8, "-38 %"}, PercentageCase{1, -8, "-12 %"},
                    PercentageCase{-1, 200, " 0 %"}, PercentageCase{1, INT_MIN, " 0 %"},
                    PercentageCase{21474836, 1, " 2147483600 %"}, PercentageCase{-21474836, 1, "-2147483600 %"}));

struct FailingCase {
  std::int32_t done, total, number;
};

std::ostream& operator<<(std::ostream& out, const FailingCase& c) {
  return out << c.done << " of " << c.total << " fails with " << c.number;
}

class ProgressViewPercentageTextFailure : public testing::TestWithParam<FailingCase> {};

TEST_P(ProgressViewPercentageTextFailure, Fails) {
  try {
    PercentageText(GetParam().done, GetParam().total);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number, GetParam().number);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressViewPercentageTextFailure,
                         testing::Values(FailingCase{21474837, 1, errors::kOverflow},
                                         FailingCase{-21474837, 1, errors::kOverflow},
                                         FailingCase{30000000, 30000000, errors::kOverflow},
                                         FailingCase{1, 0, errors::kDivisionByZero},
                                         FailingCase{0, 0, errors::kDivisionByZero}));

class ProgressViewFailedPercentage : public ProgressViewCalls, public testing::WithParamInterface<FailingCase> {};

TEST_P(ProgressViewFailedPercentage, KeepsThePercentageAndRunsTheOtherSteps) {
  view.Start(3);
  view.Advance(1, 3, "T1");
  platform.window_log.clear();
  view.Advance(GetParam().done, GetParam().total, "T2");
  EXPECT_EQ(platform.window->pro_caption, " 33 %");
  EXPECT_EQ(platform.window->txt_box_caption, "T2");
  EXPECT_EQ(platform.window_log[2], "Repaint");
  EXPECT_EQ(platform.window_log.size(), 3U);
  EXPECT_EQ(errors.number(), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressViewFailedPercentage,
                         testing::Values(FailingCase{30000000, 3, errors::kOverflow},
                                         FailingCase{1, 0, errors::kDivisionByZero}));

class ProgressViewRefusedStep : public ProgressViewCalls, public testing::WithParamInterface<std::string> {};

TEST_P(ProgressViewRefusedStep, TheFollowingStepsStillRun) {
  const std::string refused = GetParam();
  platform.refuse_window_call = [&](const std::string& call) { return call.starts_with(refused); };
  view.Start(4);
  view.Advance(1, 4, "T1");
  EXPECT_EQ(platform.window_log, (Log{"create", "SetBarMinimum 1", "SetBarMaximum 4", "SetBarValue 1", "Show",
                                      "SetBarValue 1", "SetTxtBoxCaption T1", "Repaint", "SetProCaption  25 %"}));
  EXPECT_EQ(errors.number(), errors::kInvalidCall);
}

INSTANTIATE_TEST_SUITE_P(EachCall, ProgressViewRefusedStep,
                         testing::Values("SetBarMinimum", "SetBarMaximum", "SetBarValue", "Show", "SetTxtBoxCaption",
                                         "Repaint", "SetProCaption"));

TEST_F(ProgressViewCalls, ARefusedStepKeepsTheErrorForTheCaller) {
  platform.refuse_window_call = [](const std::string& call) { return call == "SetBarMaximum 1"; };
  view.Start(1);
  view.Advance(1, 1, "T1");
  EXPECT_EQ(errors.number(), errors::kInvalidCall);
  EXPECT_EQ(platform.window->bar_maximum, 100);
}

TEST_F(ProgressViewCalls, HideKeepsTheWindowWithItsContent) {
  view.Start(2);
  view.Advance(1, 2, "T1");
  view.Hide();
  EXPECT_FALSE(platform.window->shown);
  EXPECT_EQ(platform.window->txt_box_caption, "T1");
  EXPECT_EQ(platform.window_log.back(), "Hide");
}

TEST_F(ProgressViewCalls, CloseRemovesTheWindow) {
  view.Start(2);
  view.Close();
  EXPECT_EQ(platform.window_log.back(), "remove");
  EXPECT_EQ(platform.window, nullptr);
  EXPECT_FALSE(errors.failed());
}

TEST_F(ProgressViewCalls, CloseWithoutEarlierUseCreatesNothing) {
  view.Close();
  EXPECT_TRUE(platform.window_log.empty());
  EXPECT_EQ(platform.window, nullptr);
  EXPECT_FALSE(errors.failed());
}

struct FirstUse {
  const char* name;
  void (*use)(ProgressView&);
};

class ProgressViewFirstUse : public ProgressViewCalls, public testing::WithParamInterface<FirstUse> {};

TEST_P(ProgressViewFirstUse, CreatesTheWindowHiddenOnce) {
  platform.refuse_window_call = [&](const std::string&) {
    EXPECT_EQ(platform.window_log.front(), "create");
    if (platform.window_log.size() == 2) {
      EXPECT_FALSE(platform.window->shown) << "created shown";
    }
    return false;
  };
  GetParam().use(view);
  GetParam().use(view);
  EXPECT_EQ(std::count(platform.window_log.begin(), platform.window_log.end(), "create"), 1);
}

INSTANTIATE_TEST_SUITE_P(EachOperation, ProgressViewFirstUse,
                         testing::Values(FirstUse{"Start", [](ProgressView& view) { view.Start(3); }},
                                         FirstUse{"Advance", [](ProgressView& view) { view.Advance(1, 3, "T1"); }},
                                         FirstUse{"Hide", [](ProgressView& view) { view.Hide(); }}),
                         [](const testing::TestParamInfo<FirstUse>& info) { return info.param.name; });

}  // namespace

}  // namespace titleblock
