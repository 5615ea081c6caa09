// Both programs end to end with the CAD application busy: for a moment at
// any one call, which leaves everything as without it, or for longer than the
// busy wait at a chosen call, which stops the run there with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/cad_model.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

const std::string kEarlier = kHeader + RecordLine("T1", TypeTextBox, "Blatt 1", "von gestern");

cadsim::Drawing TwoSmallSheets() {
  cadsim::Drawing drawing;
  drawing.sheets.push_back({.name = "Blatt 1",
                            .text_boxes = {{.id = "T1", .text = "alt T"}},
                            .single_texts = {{.id = "S1", .text = "alt S"}},
                            .triple_texts = {{.id = "Q1", .texts = {"a", "b", "c"}}}});
  drawing.sheets.push_back({.name = "Blatt 2", .single_texts = {{.id = "S1", .text = "alt S2"}}});
  return drawing;
}

// Four records, one of each kind on the first sheet, then one on the second.
const std::string kEdited = kHeader +
                            "\"S1\",384307874,\"Blatt 1\",\"neu S\"\r\n"
                            "\"T1\",2004510816,\"Blatt 1\",\"neu T\"\r\n"
                            "\"Q1\",77832960,\"Blatt 1\",\"A@@B@@C\"\r\n"
                            "\"S1\",384307874,\"Blatt 2\",\"neu S2\"\r\n";

// The drawing after the first `applied` records of kEdited.
cadsim::Drawing AppliedUpTo(int applied) {
  cadsim::Drawing drawing = TwoSmallSheets();
  cadsim::Sheet& first = drawing.sheets[0];
  if (applied >= 1) first.single_texts[0].text = "neu S";
  if (applied >= 2) first.text_boxes[0].text = "neu T";
  if (applied >= 3) first.triple_texts[0] = {.id = "Q1", .texts = {"A", "B", "C"}};
  if (applied >= 4) drawing.sheets[1].single_texts[0].text = "neu S2";
  return drawing;
}

std::size_t IndexOf(const std::vector<std::string>& calls, const std::string& call) {
  const auto found = std::find(calls.begin(), calls.end(), call);
  EXPECT_NE(found, calls.end()) << call;
  return static_cast<std::size_t>(found - calls.begin());
}

// The stand-in busy for 300 ms from each call of a clean run in turn (from
// the first call after its attach, which the harness's own attach would
// otherwise meet): the run makes the same calls, ends without a message and
// leaves the same file and drawing.
void ExpectEveryMomentOfBusyWaitedOut(const Program& program, const Scene& scene) {
  const Outcome clean = RunProgram(program, scene);
  ASSERT_EQ(clean.message_boxes, std::vector<MessageBoxSeen>{});
  ASSERT_TRUE(clean.final_drawing);
  ASSERT_GT(clean.calls.size(), 20u);
  for (std::size_t k = 1; k < clean.calls.size(); ++k) {
    SCOPED_TRACE("busy from call " + std::to_string(k) + ": " + clean.calls[k]);
    Scene busy = scene;
    busy.drawing->busy = cadsim::Busy{.after_calls = static_cast<int>(k), .for_ms = 300};
    const Outcome outcome = RunProgram(program, busy);
    EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
    EXPECT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.kept_open);
    EXPECT_EQ(outcome.title_block, clean.title_block);
    EXPECT_EQ(outcome.calls, clean.calls);
    ASSERT_TRUE(outcome.final_drawing && outcome.final_drawing->busy);
    EXPECT_EQ(outcome.final_drawing->sheets, clean.final_drawing->sheets);
    EXPECT_GT(outcome.final_drawing->busy->turned_away, 0);
  }
}

TEST(BusyForAMoment, AtAnyCallOfAnExportLeavesTheFileAsWithoutIt) {
  ExpectEveryMomentOfBusyWaitedOut(kZelvik, {.drawing = TwoSmallSheets(), .title_block = kEarlier});
}

TEST(BusyForAMoment, AtAnyCallOfAnImportLeavesTheDrawingAsWithoutIt) {
  ExpectEveryMomentOfBusyWaitedOut(kPranmor, {.drawing = TwoSmallSheets(), .title_block = kEdited});
}

// Busy for 65 s from the call `from` of a clean run: one wait of a minute,
// then the run stops with its message, having made no call after that one.
// A second wait would pass the scene's time limit.
Outcome NoAnswerFrom(const Program& program, const Scene& scene, const std::string& from, std::size_t& at) {
  const Outcome clean = RunProgram(program, scene);
  at = IndexOf(clean.calls, from);
  Scene busy = scene;
  busy.drawing->busy = cadsim::Busy{.after_calls = static_cast<int>(at), .for_ms = 65000};
  busy.timeout = std::chrono::seconds{90};
  Outcome outcome = RunProgram(program, busy);
  EXPECT_EQ(outcome.calls, std::vector<std::string>(clean.calls.begin(), clean.calls.begin() + at))
      << "a call served after the one that gave up";
  EXPECT_TRUE(outcome.ended);
  return outcome;
}

// The item taken as its role, the call by which wine hides a busy application
// behind "no such interface".
TEST(NoAnswer, StopsTheExportWithTheEarlierFileByteForByte) {
  std::size_t at = 0;
  const Outcome outcome = NoAnswerFrom(kZelvik, {.drawing = TwoSmallSheets(), .title_block = kEarlier},
                                       "singletext:Blatt 1/S1 as SingleTextItem", at);
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("zelvik", "Solid Edge antwortet nicht, Ergebnisdatei wurde nicht geschrieben")});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_EQ(outcome.title_block, kEarlier);
  EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"}) << "no temporary file left";
}

TEST(NoAnswer, StopsTheImportAtASheetLookupAnItemLookupOrAWrite) {
  const struct {
    const char* name;
    std::string from;
    int applied;
  } cases[] = {
      {"the sheet lookup", "sheets get 0 text:Blatt 2 byval", 3},
      {"the item lookup", "singletexts:Blatt 1 call Item text:S1 byref", 0},
      {"the text write", "textbox:Blatt 1/T1 put 31 text:neu T byref", 1},
  };
  for (const auto& [name, from, applied] : cases) {
    SCOPED_TRACE(name);
    std::size_t at = 0;
    const Outcome outcome = NoAnswerFrom(kPranmor, {.drawing = TwoSmallSheets(), .title_block = kEdited}, from, at);
    const std::string records = applied == 0   ? "kein Datensatz"
                                : applied == 1 ? "1 Datensatz"
                                               : std::to_string(applied) + " Datensätze";
    EXPECT_EQ(outcome.message_boxes,
              std::vector{OkBox("pranmor", "Solid Edge antwortet nicht, " + records + " übernommen (Abbruch)")});
    EXPECT_TRUE(outcome.kept_open) << "the window stays open as at the other stops";
    ASSERT_TRUE(outcome.final_drawing);
    EXPECT_EQ(outcome.final_drawing->sheets, AppliedUpTo(applied).sheets) << "the text box keeps its 14 values too";
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
