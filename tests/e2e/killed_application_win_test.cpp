// Both programs end to end with the CAD application ended from outside in
// the middle of a call, as the task manager ends a hung Solid Edge: the
// stand-in holds the chosen call, then ends its process without answering.
// Swept over every kind of call of both programs; each run must stop as a
// lost connection and never take the dead application for a drawing with
// fewer items or a sheet without an item.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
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

// One item of each kind on the first sheet, one more on the second, and
// enough text boxes on the first that its enumeration takes more than one batch.
cadsim::Drawing TwoSheets() {
  cadsim::Drawing drawing;
  cadsim::Sheet first{.name = "Blatt 1",
                      .single_texts = {{.id = "S1", .text = "alt S"}},
                      .triple_texts = {{.id = "Q1", .texts = {"a", "b", "c"}}, {.id = "Q2", .texts = {"d", "e", "f"}}}};
  for (int n = 1; n <= 18; ++n) first.text_boxes.push_back({.id = Numbered("T", n), .text = "alt T"});
  drawing.sheets.push_back(std::move(first));
  drawing.sheets.push_back({.name = "Blatt 2", .single_texts = {{.id = "S1", .text = "alt S2"}}});
  return drawing;
}

// The kind of a logged call: its object's kind and the operation, without
// sheet, ID or argument ("textbox get 31", "tripletexts next").
std::string KindOf(const std::string& call) {
  std::size_t operation = std::string::npos;
  for (const char* verb : {" get ", " put ", " call ", " as ", " next", " enumerate"})
    operation = std::min(operation, call.find(verb));
  const std::string object = call.substr(0, std::min(operation, call.find(':')));
  std::string rest = call.substr(operation + 1);
  rest = rest.substr(0, rest.find(" text:"));
  rest = rest.substr(0, rest.find(" byval"));
  return object + " " + rest;
}

// The first two calls of each kind after the attach (the harness's own
// attach would meet a kill at the very first call): every kind of call, in
// the counting and in the writing pass. The stand-in logs a move for each
// element, and a batch of elements comes in one call: a move after a call of
// another kind begins a batch, and is held as one, the first batch's
// excepted, whose place the query for the enumerator takes.
std::vector<std::size_t> KillMoments(const std::vector<std::string>& calls) {
  std::map<std::string, int> seen;
  std::vector<std::size_t> moments;
  for (std::size_t at = 1; at < calls.size(); ++at) {
    const std::string kind = KindOf(calls[at]);
    const bool first_ones = ++seen[kind] <= 2;
    const bool next_batch = kind.ends_with(" next") && calls[at - 1] != calls[at];
    if (first_ones || next_batch) moments.push_back(at);
  }
  return moments;
}

Scene KilledAt(const Scene& scene, std::size_t call) {
  Scene killed = scene;
  killed.drawing->busy =
      cadsim::Busy{.after_calls = static_cast<int>(call), .for_ms = 200, .hangs = true, .dies = true};
  killed.stand_in_stops = true;  // the harness asks the stand-in nothing that the kill could meet first
  return killed;
}

TEST(KilledApplication, AtEveryKindOfCallOfAnExportStopsWithTheEarlierFileByteForByte) {
  const Scene scene{.drawing = TwoSheets(), .title_block = kEarlierFile};
  // The earlier file holds a value the drawing does not: a run to its end
  // keeps it beside the new file, a run the kill stops leaves it in place.
  const Outcome clean = RunProgram(kZelvik, scene);
  ASSERT_EQ(clean.exit_code, 16U);
  std::set<std::string> kinds;
  for (const std::size_t at : KillMoments(clean.calls)) {
    SCOPED_TRACE("killed in call " + std::to_string(at) + ": " + clean.calls[at]);
    kinds.insert(KindOf(clean.calls[at]));
    const Outcome outcome = RunProgram(kZelvik, KilledAt(scene, at));
    EXPECT_EQ(outcome.message_boxes,
              std::vector{OkBox("zelvik", "Verbindung zu Solid Edge verloren, Ergebnisdatei wurde nicht geschrieben")});
    EXPECT_EQ(outcome.exit_code, 8U);
    EXPECT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.kept_open);
    ExpectEarlierFileKept(outcome, kEarlierFile);
  }
  for (const char* kind :
       {"sheets next", "textboxes next", "tripletexts next", "textbox as TextBoxItem", "tripletext as TripleTextItem",
        "tripletext get 37", "sheet get 106", "textboxes call Count"})
    EXPECT_TRUE(kinds.contains(kind)) << kind;
}

// The records whose calls all came before call `at` of a clean run are the
// ones applied when the application dies in that call.
int AppliedBefore(const std::vector<std::string>& calls, std::size_t at) {
  const std::vector<std::vector<std::string>> records = {{"singletext:Blatt 1/S1 "},
                                                         {"textbox:Blatt 1/T1 ", "format:Blatt 1/T1 "},
                                                         {"tripletext:Blatt 1/Q1 "},
                                                         {"singletext:Blatt 2/S1 "}};
  int applied = 0;
  for (const auto& objects : records) {
    std::size_t last = 0;
    for (std::size_t index = 0; index < calls.size(); ++index)
      if (std::ranges::any_of(objects, [&](const std::string& object) { return calls[index].starts_with(object); }))
        last = index;
    if (last < at) ++applied;
  }
  return applied;
}

TEST(KilledApplication, AtEveryKindOfCallOfAnImportStopsWithATrueCount) {
  const Scene scene{.drawing = TwoSheets(), .title_block = kEditedFile};
  const Outcome clean = RunProgram(kPranmor, scene);
  ASSERT_EQ(clean.message_boxes, std::vector<MessageBoxSeen>{});
  for (const std::size_t at : KillMoments(clean.calls)) {
    SCOPED_TRACE("killed in call " + std::to_string(at) + ": " + clean.calls[at]);
    const int applied = AppliedBefore(clean.calls, at);
    const std::string records = applied == 0   ? "kein Datensatz"
                                : applied == 1 ? "1 Datensatz"
                                               : std::to_string(applied) + " Datensätze";
    const Outcome outcome = RunProgram(kPranmor, KilledAt(scene, at));
    EXPECT_EQ(outcome.message_boxes,
              std::vector{OkBox("pranmor", "Verbindung zu Solid Edge verloren, " + records + " übernommen (Abbruch)")});
    EXPECT_EQ(outcome.exit_code, 8U);
    EXPECT_TRUE(outcome.ended);
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
