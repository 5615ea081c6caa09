// zelvik end to end: the title-block file beside the drawing.
#include <gtest/gtest.h>

#include "tests/e2e/harness_win.h"

namespace e2e {
namespace {

TEST(Export, ThreeSheetsGiveTheHeaderAndSixRecordsBesideTheDrawing) {
  const Outcome outcome = RunProgram(kZelvik, {.drawing = DrawingFile("three_sheets.json")});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"});
  EXPECT_EQ(outcome.title_block,
            "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n"
            "\"T1\",2004510816,\"Blatt 1\",\"Rahmen 1\"\r\n"
            "\"Q1\",77832960,\"Blatt 1\",\"A@@B@@C\"\r\n"
            "\"T1\",2004510816,\"Blatt 2\",\"Rahmen 2\"\r\n"
            "\"Q1\",77832960,\"Blatt 2\",\"A@@B@@C\"\r\n"
            "\"T1\",2004510816,\"Blatt 3\",\"Rahmen 3\"\r\n"
            "\"Q1\",77832960,\"Blatt 3\",\"A@@B@@C\"\r\n");
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
  for (const ProgressState& state : outcome.progress_states) {
    SCOPED_TRACE(testing::PrintToString(state));
    EXPECT_EQ(state.caption, "Drimlok");
  }
}

TEST(Export, TextsReachTheFileInTheAnsiCodePage) {
  cadsim::Drawing drawing;
  drawing.sheets.push_back({.name = "Blätter", .single_texts = {{.id = "S1", .text = "Maßstab 1:10"}}});
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(outcome.title_block,
            "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n"
            "\"S1\",384307874,\"Bl\xE4tter\",\"Ma\xDFstab 1:10\"\r\n");
}

TEST(Export, AFolderThatCannotBeWrittenGivesOneMessageAndNoWindow) {
  cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  drawing.full_name = "Z:\\gibt es nicht\\Rahmen.dft";
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", "Ergebnisdatei kann nicht geschrieben werden")});
  EXPECT_EQ(outcome.progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.title_block, std::nullopt);
}

}  // namespace
}  // namespace e2e
