// Both programs end to end where the CAD application or the title-block file
// does not go along: the stand-in crashing or busy in mid-run, the file held
// by another program, items that cannot be exported, a text box's values that
// cannot be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

const std::string kConnectionLost = "Verbindung zu Solid Edge verloren, Ergebnisdatei wurde nicht geschrieben";

// Three sheets of ten text boxes and ten single texts each: enough calls
// that a fault or a busy spell lands in the middle of a run.
cadsim::Drawing ThreeFullSheets() {
  cadsim::Drawing drawing;
  for (const std::string sheet : {"Blatt 1", "Blatt 2", "Blatt 3"}) {
    cadsim::Sheet& added = drawing.sheets.emplace_back(cadsim::Sheet{.name = sheet});
    for (int n = 1; n <= 10; ++n) {
      added.text_boxes.push_back({.id = Numbered("T", n), .text = Numbered("Kasten ", n) + " " + sheet});
      added.single_texts.push_back({.id = Numbered("S", n), .text = Numbered("Einzel ", n) + " " + sheet});
    }
  }
  return drawing;
}

// The file the export writes of `drawing`, in code page 1252 (the texts here are ASCII).
std::string FileOf(const cadsim::Drawing& drawing) {
  std::string file = kHeader;
  for (const TitleBlockRecord& record : TitleBlockRecordsOf(drawing)) file += RecordLine(record);
  return file;
}

cadsim::Fault Crash(std::string object, std::string call, int from = 0) {
  return cadsim::Fault{.object = std::move(object),
                       .call = std::move(call),
                       .number = hresults::kDisconnected,
                       .from = from,
                       .ends = true};
}

TEST(TruthfulEnds, TheCadApplicationEndingInMidExportLeavesTheEarlierFileByteForByte) {
  cadsim::Drawing drawing = ThreeFullSheets();
  drawing.faults.push_back(Crash("textbox:Blatt 2/T4", "get 31"));
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing, .title_block = kEarlierFile});
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", kConnectionLost)});
  EXPECT_FALSE(outcome.progress_states.empty()) << "the crash came in the writing pass";
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  ExpectEarlierFileKept(outcome, kEarlierFile);
}

TEST(TruthfulEnds, TheCadApplicationEndingInMidImportIsNamedWithTheRecordsApplied) {
  cadsim::Drawing drawing = ThreeFullSheets();
  std::string file = kHeader;
  for (const std::string sheet : {"Blatt 1", "Blatt 2"})
    for (int n = 1; n <= 4; ++n) {
      file += '"' + Numbered("S", n) + "\",384307874,\"" + sheet + "\",\"neu\"\r\n";
    }
  drawing.faults.push_back(Crash("singletext:Blatt 2/S2", "put 7"));
  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Verbindung zu Solid Edge verloren, 5 Datensätze übernommen (Abbruch)")});
  ASSERT_TRUE(outcome.kept_open) << "the window stays open as at the other stops";
  EXPECT_EQ(outcome.kept_open->id_label(), "S2");
  EXPECT_TRUE(outcome.ended);
}

// The stand-in turns calls away for two seconds in mid-run: the programs
// wait and go on, and the run ends as if nothing had happened.
TEST(TruthfulEnds, ABusyCadApplicationIsWaitedOutByBothPrograms) {
  cadsim::Drawing drawing = ThreeFullSheets();
  drawing.busy = cadsim::Busy{.after_calls = 60, .for_ms = 2000};
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(exported.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_EQ(exported.title_block, FileOf(drawing));
  ASSERT_TRUE(exported.final_drawing && exported.final_drawing->busy);
  EXPECT_GT(exported.final_drawing->busy->turned_away, 0);

  std::string edited = *exported.title_block;
  cadsim::Drawing expected = drawing;
  for (std::size_t sheet = 0; sheet < 3; ++sheet) {
    const std::string& old_text = drawing.sheets[sheet].single_texts[6].text;
    const std::string new_text = Numbered("neu ", static_cast<int>(sheet));
    edited.replace(edited.find(old_text), old_text.size(), new_text);
    expected.sheets[sheet].single_texts[6].text = new_text;
  }
  const Outcome imported = RunProgram(kPranmor, {.drawing = drawing, .title_block = edited});
  EXPECT_EQ(imported.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(imported.kept_open);
  ASSERT_TRUE(imported.final_drawing && imported.final_drawing->busy);
  EXPECT_GT(imported.final_drawing->busy->turned_away, 0);
  expected.busy = imported.final_drawing->busy;
  EXPECT_EQ(imported.final_drawing->sheets, expected.sheets);
}

TEST(TruthfulEnds, AFileHeldByASpreadsheetProgramIsReportedAtOnceWithoutWindow) {
  const Outcome outcome =
      RunProgram(kZelvik, {.drawing = ThreeFullSheets(), .title_block = kEarlierFile, .title_block_held = true});
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", "Ergebnisdatei kann nicht geschrieben werden")});
  EXPECT_EQ(outcome.progress_states, std::vector<ProgressState>{});
  ExpectEarlierFileKept(outcome, kEarlierFile);
  ASSERT_FALSE(outcome.calls.empty()) << "the connection's calls are in the stand-in's log";
  EXPECT_EQ(std::ranges::find(outcome.calls, "sheets enumerate"), outcome.calls.end())
      << "the message came before any counting";

  const Outcome imported = RunProgram(kPranmor, {.drawing = ThreeFullSheets(),
                                                 .title_block = kHeader + "\"S1\",384307874,\"Blatt 1\",\"neu\"\r\n",
                                                 .title_block_held = true});
  EXPECT_EQ(imported.message_boxes, std::vector<MessageBoxSeen>{});
  ASSERT_TRUE(imported.final_drawing);
  EXPECT_EQ(imported.final_drawing->sheets[0].single_texts[0].text, "neu");
}

TEST(TruthfulEnds, ItemsLeftOutOfTheExportAreNamedAfterTheWindowCloses) {
  cadsim::Drawing drawing = ThreeFullSheets();
  drawing.sheets[1].triple_texts.push_back({.id = "Q1", .texts = {"x@@y", "b", "c"}});
  drawing.faults.push_back(cadsim::Fault{.object = "textbox:Blatt 3/T2", .call = "get 31"});
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("zelvik",
                              "Ergebnisdatei geschrieben, aber 2 Einträge fehlen: Q1 auf Blatt = Blatt 2, "
                              "T2 auf Blatt = Blatt 3")});
  EXPECT_FALSE(outcome.kept_open);
  cadsim::Drawing written = drawing;
  written.sheets[1].triple_texts.clear();
  written.sheets[2].text_boxes.erase(written.sheets[2].text_boxes.begin() + 1);
  EXPECT_EQ(outcome.title_block, FileOf(written));
}

// The stand-in answers the second batch of text boxes with an error and no
// element, for the bad 21st: the items of that batch before it are still
// written, as a walk one item at a time writes them, and the rest is reported.
TEST(TruthfulEnds, ABatchOfTheEnumerationFailingWithoutElementsLosesNothingReadable) {
  cadsim::Drawing drawing;
  drawing.sheets.push_back({.name = "Blatt 1"});
  for (int n = 1; n <= 30; ++n) drawing.sheets[0].text_boxes.push_back({.id = Numbered("T", n), .text = "x"});
  drawing.faults.push_back(
      cadsim::Fault{.object = "textboxes:Blatt 1", .call = "next", .number = hresults::kFail, .from = 20});
  drawing.failed_batch_empty = true;
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("zelvik",
                              "Ergebnisdatei geschrieben, aber 10 Einträge fehlen: weitere Einträge auf "
                              "Blatt = Blatt 1")});
  cadsim::Drawing written = drawing;
  written.sheets[0].text_boxes.resize(20);
  EXPECT_EQ(outcome.title_block, FileOf(written));
}

TEST(TruthfulEnds, AKeptValueThatCannotBeWrittenBackIsReportedAsSuch) {
  cadsim::Drawing drawing = ThreeFullSheets();
  drawing.faults.push_back(cadsim::Fault{.object = "format:Blatt 1/T3", .call = "put 8"});
  const Outcome outcome =
      RunProgram(kPranmor, {.drawing = drawing, .title_block = kHeader + "\"T3\",2004510816,\"Blatt 1\",\"neu\"\r\n"});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Text für T3 auf Blatt = Blatt 1 geschrieben, nicht beibehalten: Format 8")});
  EXPECT_FALSE(outcome.kept_open);
  ASSERT_TRUE(outcome.final_drawing);
  EXPECT_EQ(outcome.final_drawing->sheets[0].text_boxes[2].text, "neu");
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
