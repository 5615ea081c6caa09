// pranmor end to end: the title-block file's values back into the drawing,
// the stops that leave the progress window open, and the round trip with zelvik.
#include <gtest/gtest.h>

#include "common/codepage_win.h"
#include "tests/e2e/harness_win.h"

namespace e2e {
namespace {

const std::string kHeader = "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n";

std::string Line(const std::string& id, const std::string& type, const std::string& sheet, const std::string& value) {
  return "\"" + id + "\"," + type + ",\"" + sheet + "\",\"" + value + "\"\r\n";
}

TEST(Import, WithoutATitleBlockFileShowsTheOpenMessageAndNoWindow) {
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json")});
  const std::string path = Utf8FromWide(outcome.title_block_path.wstring());
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Schriftfelddatei = " + path + " kann nicht geöffnet werden.")});
  EXPECT_EQ(outcome.progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.files, std::vector<std::string>{});
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
}

TEST(Import, TakesBackWhatTheExportWroteAsEditedKeepingEverythingElse) {
  const Outcome exported = RunProgram(kZelvik, {.drawing = DrawingFile("three_sheets.json")});
  ASSERT_TRUE(exported.title_block);
  std::string edited = *exported.title_block;
  edited.replace(edited.find("Rahmen 2"), 8, "Rahmen zwei, ge\xE4ndert");  // the file is in code page 1252
  edited.replace(edited.rfind("A@@B@@C"), 7, "X@@@@Z@@Z");

  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = edited});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.title_block, edited);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[1].text_boxes[0].text = "Rahmen zwei, geändert";
  expected.sheets[2].triple_texts[0].texts[0] = "X";
  expected.sheets[2].triple_texts[0].texts[1] = "";
  expected.sheets[2].triple_texts[0].texts[2] = "Z@@Z";
  EXPECT_EQ(outcome.final_drawing, expected);

  ASSERT_FALSE(outcome.progress_states.empty());
  for (const ProgressState& state : outcome.progress_states) EXPECT_EQ(state.caption, "Castrin");
  const ProgressState& last = outcome.progress_states.back();
  EXPECT_EQ(last.labels, (std::vector<std::string>{"In Progress", "Q1", " 100 %"}));
  EXPECT_EQ(std::tie(last.bar_minimum, last.bar_maximum, last.bar_position), std::make_tuple(1, 6, 6));
}

TEST(Import, AMissingSheetStopsTheRunAndTheWindowStaysUntilClosed) {
  const std::string file = kHeader + Line("T1", "2004510816", "Blatt 1", "neu") +
                           Line("T1", "2004510816", "Blatt 9", "nie") + Line("T1", "2004510816", "Blatt 2", "nie");
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = file,
                                                .screenshot = "import-stopped"});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Blatt = Blatt 9 in Zeichnung nicht gefunden (Abbruch)")});
  ASSERT_TRUE(outcome.kept_open);
  EXPECT_EQ(outcome.kept_open->caption, "Castrin");
  EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "T1", " 67 %"}));
  EXPECT_EQ(std::tie(outcome.kept_open->bar_minimum, outcome.kept_open->bar_maximum, outcome.kept_open->bar_position),
            std::make_tuple(1, 3, 2));
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0u);

  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[0].text_boxes[0].text = "neu";
  EXPECT_EQ(outcome.final_drawing, expected);
}

TEST(Import, AnEmptyFileLeavesTheWindowOpenInItsStartState) {
  const Outcome outcome =
      RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = std::string{}});
  ASSERT_EQ(outcome.message_boxes.size(), 1u);
  EXPECT_TRUE(outcome.message_boxes[0].text.starts_with("Schriftfelddatei = ")) << outcome.message_boxes[0].text;
  ASSERT_TRUE(outcome.kept_open);
  EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "", ""}));
  EXPECT_EQ(outcome.kept_open->bar_minimum, 1);
  EXPECT_EQ(outcome.kept_open->bar_position, 1);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
}

}  // namespace
}  // namespace e2e
