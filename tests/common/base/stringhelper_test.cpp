#include "common/base/stringhelper.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace {

struct SplitCase {
  std::string text, first, rest;
  bool found;
};

class StringhelperSplitAtFirstCases : public testing::TestWithParam<SplitCase> {};

TEST_P(StringhelperSplitAtFirstCases, SplitsAtTheFirstSeparator) {
  const SplitCase& c = GetParam();
  std::string first = "old", rest = "old";
  EXPECT_EQ(SplitAtFirst(c.text, first, rest, "@@"), c.found);
  EXPECT_EQ(first, c.first);
  EXPECT_EQ(rest, c.rest);
}

INSTANTIATE_TEST_SUITE_P(Table, StringhelperSplitAtFirstCases,
                         testing::Values(SplitCase{"A@@B", "A", "B", true}, SplitCase{"A@@B@@C", "A", "B@@C", true},
                                         SplitCase{"@@B", "", "B", true}, SplitCase{"A@@", "A", "", true},
                                         SplitCase{"@@", "", "", true}, SplitCase{"@@@B", "", "@B", true},
                                         SplitCase{"AB", "", "", false}, SplitCase{"", "", "", false}));

TEST(StringhelperSplitAtFirst, TheSameVariableMayBeTextAndEitherPart) {
  std::string value = "A@@B@@C@@D", rest, second;
  ASSERT_TRUE(SplitAtFirst(value, value, rest, "@@"));
  ASSERT_TRUE(SplitAtFirst(rest, second, rest, "@@"));
  EXPECT_EQ(value, "A");
  EXPECT_EQ(second, "B");
  EXPECT_EQ(rest, "C@@D");
}

TEST(StringhelperSplitAtFirst, ComparesCaseExactly) {
  std::string first = "x", rest = "y";
  EXPECT_FALSE(SplitAtFirst("xAy", first, rest, "a"));
  EXPECT_EQ(first, "");
  EXPECT_EQ(rest, "");
}

TEST(StringhelperCutAtLast, GivesTheTextBeforeTheLastSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\Plans\\Frame 12.drw", "D:\\Plans\\Frame 12"},
      {"a.b.c", "a.b"},
      {"name.", "name"},
      {".profile", ""},
      {"abc", "abc"},
      {"", ""},
      {"D:\\Set.2\\Frame", "D:\\Set"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CutAtLast(text, "."), expected) << text;
  EXPECT_EQ(CutAtLast("File.DRW", "d"), "File.DRW");
}

TEST(StringhelperCutAtLast, AnEmptySeparatorLeavesTheTextUnchanged) {
  EXPECT_EQ(CutAtLast("a.b", ""), "a.b");
  std::string first = "x", rest = "y";
  EXPECT_FALSE(SplitAtFirst("a.b", first, rest, ""));
}

}  // namespace

}  // namespace titleblock
