// The exit codes a macro, a script or a scheduled task sees: 0 for a run that
// did all of its work, 1 for one that finished without some of it, and the
// code of its stop otherwise, also where the program ends only once the
// window it left open is closed. The stops of the opening are in
// connection_win_test.cpp, the missing sheet in import_win_test.cpp.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "common/run/exit_code.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

DWORD Code(ExitCode code) { return static_cast<DWORD>(code); }

TEST(ExitCode, OfAFinishedExportIsZero) {
  const Outcome outcome = RunProgram(kZelvik, {.drawing = DrawingFile("three_sheets.json")});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, Code(ExitCode::Done));
}

TEST(ExitCode, OfAnExportWhoseFileCannotBeWrittenSaysSo) {
  const Outcome outcome = RunProgram(
      kZelvik, {.drawing = DrawingFile("three_sheets.json"), .title_block = kHeader, .title_block_read_only = true});
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", "Ergebnisdatei kann nicht geschrieben werden")});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, Code(ExitCode::FileNotWritten));
}

TEST(ExitCode, OfAnImportThatPassedOverARecordIsOne) {
  const std::string file = kHeader + "\"T9\",2004510816,\"Blatt 1\",\"nie\"\r\n";
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = file});
  ASSERT_EQ(outcome.message_boxes.size(), 1u);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, Code(ExitCode::Incomplete));
}

TEST(ExitCode, OfAnImportStoppedAtALineIsTheLinesAfterTheWindowIsClosed) {
  const std::string file = kHeader + "\"T1\",zwei,\"Blatt 1\",\"neu\"\r\n";
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = file});
  ASSERT_EQ(outcome.message_boxes.size(), 1u);
  EXPECT_TRUE(outcome.kept_open) << "the window stays open until it is closed";
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, Code(ExitCode::LineNotRead));
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
