// pranmor end to end: the title-block file's values back into the drawing,
// the stops that leave the progress window open, the round trip with zelvik,
// records passed over and two runs started at once. A file saved anew between
// the run's two readings is left to the native ImportRun tests: pranmor makes
// no call between the readings at which the stand-in could change the file.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cadsim/drawing.h"
#include "common/base/utf16_win.h"
#include "common/run/exit_code.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

std::string Line(const std::string& id, const std::string& type, const std::string& sheet, const std::string& value) {
  return "\"" + id + "\"," + type + ",\"" + sheet + "\",\"" + value + "\"\r\n";
}

const std::string kTextBox = "2004510816";
const std::string kSingleText = "384307874";
const std::string kTripleText = "77832960";

// `text` with its one occurrence of `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is there more than once";
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text writes the stand-in served, in order: "textbox:Blatt 1/T1 put 31".
std::vector<std::string> TextWrites(const std::vector<std::string>& calls) {
  std::vector<std::string> writes;
  for (const std::string& call : calls) {
    for (const char* member : {" put 31 ", " put 7 ", " put 35 ", " put 36 ", " put 37 "}) {
      const std::size_t at = call.find(member);
      if (at != std::string::npos) writes.push_back(call.substr(0, at + std::string{member}.size() - 1));
    }
  }
  return writes;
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
  const Outcome outcome = RunProgram(
      kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = file, .screenshot = "import-stopped"});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Blatt = Blatt 9 in Zeichnung nicht gefunden (Abbruch)")});
  ASSERT_TRUE(outcome.kept_open);
  EXPECT_EQ(outcome.kept_open->caption, "Castrin");
  EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "T1", " 67 %"}));
  EXPECT_EQ(std::tie(outcome.kept_open->bar_minimum, outcome.kept_open->bar_maximum, outcome.kept_open->bar_position),
            std::make_tuple(1, 3, 2));
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, static_cast<DWORD>(ExitCode::SheetMissing))
      << "the stop's, though the program ended only when its window was closed";

  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[0].text_boxes[0].text = "neu";
  EXPECT_EQ(outcome.final_drawing, expected);
}

// What zelvik writes for a drawing without items.
TEST(Import, AFileOfZeroBytesEndsQuietly) {
  const Outcome outcome =
      RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = std::string{}});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
}

// The counting pass finds the record, so nothing of the file is applied and
// the window stays open in its start state.
TEST(Import, ARecordThatCannotBeReadIsNamedByItsLineAndNothingIsApplied) {
  const struct {
    const char* name;
    std::string file;
    int line;
  } cases[] = {
      {"a type field that is not a number, behind a blank line",
       kHeader + Line("T1", kTextBox, "Blatt 1", "nie") + "\r\n  \r\n" + Line("T1", "zwei", "Blatt 2", "nie"), 5},
      {"a header alone whose quote is never closed", "\"TextboxID;Type\r\n", 1},
      {"bytes after a UTF-8 byte order mark that are not UTF-8",
       "\xEF\xBB\xBF" + kHeader + Line("T1", kTextBox, "Blatt 1", "nie") +
           Line("T1", kTextBox, "Blatt 2", "geh\xE4rtet"),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = c.file});
    const std::string path = Utf8FromWide(outcome.title_block_path.wstring());
    EXPECT_EQ(outcome.message_boxes,
              std::vector{OkBox("pranmor", "Schriftfelddatei = " + path + ", Zeile " + std::to_string(c.line) +
                                               " kann nicht gelesen werden (Abbruch)")});
    ASSERT_TRUE(outcome.kept_open);
    EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "", ""}));
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.final_drawing, outcome.drawing);
  }
}

// The export taken back as it was: nothing is written, and each sheet is
// looked up once for all its records.
TEST(Import, TakesBackTheExportUnchangedWithoutAWrite) {
  const cadsim::Drawing drawing = DrawingFile("title_block_texts.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  ASSERT_TRUE(exported.title_block->starts_with("\xEF\xBB\xBF")) << "the fixture's \"⌀\" makes the file UTF-8";

  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = exported.title_block});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
  std::vector<std::string> writes, sheet_lookups;
  for (const std::string& call : outcome.calls) {
    if (call.find(" put ") != std::string::npos) writes.push_back(call);
    if (call.starts_with("sheets get 0 ")) sheet_lookups.push_back(call);
  }
  EXPECT_EQ(writes, std::vector<std::string>{});
  EXPECT_EQ(sheet_lookups,
            (std::vector<std::string>{"sheets get 0 text:Blatt 1 byval", "sheets get 0 text:Blätter 2 byval"}));
}

// Every text box of the fixture keeps fourteen values of its own, which a
// text write resets in the stand-in: only a complete write-back restores them.
TEST(Import, WritesEveryChangedTextKeepingEveryKeptValue) {
  const cadsim::Drawing drawing = DrawingFile("title_block_texts.json");
  cadsim::Drawing edited = drawing;
  for (cadsim::Sheet& sheet : edited.sheets) {
    for (cadsim::TextBox& box : sheet.text_boxes) box.text += " neu";
    for (cadsim::SingleText& single : sheet.single_texts) single.text += " neu";
    for (cadsim::TripleText& triple : sheet.triple_texts)
      for (std::string& text : triple.texts) text += " neu";
  }

  const Outcome outcome =
      RunProgram(kPranmor, {.drawing = drawing, .title_block = TitleBlockFileWith(TitleBlockRecordsOf(edited))});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  ASSERT_TRUE(outcome.final_drawing);
  EXPECT_EQ(outcome.final_drawing->sheets, edited.sheets);
  EXPECT_EQ(TextWrites(outcome.calls),
            (std::vector<std::string>{
                "textbox:Blatt 1/T1 put 31", "textbox:Blatt 1/T2 put 31", "singletext:Blatt 1/S1 put 7",
                "singletext:Blatt 1/S2 put 7", "tripletext:Blatt 1/Q1 put 35", "tripletext:Blatt 1/Q1 put 36",
                "tripletext:Blatt 1/Q1 put 37", "textbox:Blätter 2/T1 put 31", "singletext:Blätter 2/S1 put 7",
                "tripletext:Blätter 2/Q1 put 35", "tripletext:Blätter 2/Q1 put 36", "tripletext:Blätter 2/Q1 put 37"}));
}

TEST(Import, AnEditedValueReachesExactlyItsItem) {
  const cadsim::Drawing drawing = DrawingFile("title_block_texts.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  const struct {
    const char* name;
    std::string from, to;  // in the UTF-8 file
    std::string& (*item)(cadsim::Drawing&);
    std::string expected;
  } edits[] = {
      {"the text box T1 of the second sheet", "\"Änderung ä ö ü\"", "\"Änderung, neu\"",
       [](cadsim::Drawing& d) -> std::string& { return d.sheets[1].text_boxes[0].text; }, "Änderung, neu"},
      {"the single text S1 of the first sheet", "\"Maßstab 1:10\"", "\"Maßstab 1:20\"",
       [](cadsim::Drawing& d) -> std::string& { return d.sheets[0].single_texts[0].text; }, "Maßstab 1:20"},
      {"the second text of the triple text Q1 of the first sheet", "@@A3, quer@@", "@@A2, \"\"hoch\"\"@@",
       [](cadsim::Drawing& d) -> std::string& { return d.sheets[0].triple_texts[0].texts[1]; }, "A2, \"hoch\""},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    const std::string file = Replaced(*exported.title_block, edit.from, edit.to);
    const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
    EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
    EXPECT_TRUE(outcome.ended);
    ASSERT_TRUE(outcome.drawing);
    cadsim::Drawing expected = *outcome.drawing;
    edit.item(expected) = edit.expected;
    EXPECT_EQ(outcome.final_drawing, expected);
  }
}

TEST(Import, AFileOfTheHeaderAloneEndsQuietly) {
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = kHeader});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_EQ(outcome.progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, 0u);
  EXPECT_EQ(outcome.title_block, kHeader);
  EXPECT_EQ(outcome.final_drawing, outcome.drawing);
}

TEST(Import, AFileOfOneRecordIsAppliedWithABarOfOneStep) {
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"),
                                                .title_block = kHeader + Line("T1", kTextBox, "Blatt 2", "eins")});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(outcome.kept_open);
  EXPECT_TRUE(outcome.ended);
  ASSERT_FALSE(outcome.progress_states.empty());
  for (const ProgressState& state : outcome.progress_states) {
    SCOPED_TRACE(testing::PrintToString(state));
    EXPECT_EQ(state.caption, "Castrin");
    EXPECT_EQ(std::tie(state.bar_minimum, state.bar_maximum, state.bar_position), std::make_tuple(1, 1, 1));
  }
  ASSERT_TRUE(outcome.drawing);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[1].text_boxes[0].text = "eins";
  EXPECT_EQ(outcome.final_drawing, expected);
}

// The write refused is reported at the next record's sheet check, naming the
// record whose value did not arrive; that next record and those after it are
// not applied.
TEST(Import, AWriteTheDrawingRefusesStopsTheRunAtTheNextRecord) {
  cadsim::Drawing drawing = DrawingFile("title_block_texts.json");
  drawing.faults.push_back({.object = "singletext:Blatt 1/S1", .call = "put 7"});
  const std::string file = kHeader + Line("T1", kTextBox, "Blatt 1", "neu") +
                           Line("S1", kSingleText, "Blatt 1", "abgelehnt") + Line("S2", kSingleText, "Blatt 1", "nie") +
                           Line("Q1", kTripleText, "Blatt 1", "nie@@nie@@nie");
  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor", "Wert für S1 auf Blatt = Blatt 1 kann nicht geschrieben werden (Abbruch)")});
  ASSERT_TRUE(outcome.kept_open);
  EXPECT_EQ(outcome.kept_open->labels, (std::vector<std::string>{"In Progress", "S2", " 75 %"}));
  EXPECT_EQ(std::tie(outcome.kept_open->bar_minimum, outcome.kept_open->bar_maximum, outcome.kept_open->bar_position),
            std::make_tuple(1, 4, 3));
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(TextWrites(outcome.calls),
            (std::vector<std::string>{"textbox:Blatt 1/T1 put 31", "singletext:Blatt 1/S1 put 7"}));

  ASSERT_TRUE(outcome.drawing && outcome.final_drawing);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[0].text_boxes[0].text = "neu";
  EXPECT_EQ(outcome.final_drawing->sheets, expected.sheets);
}

// Two sheets of ten text boxes, a single text and a triple text each.
cadsim::Drawing TwoFullSheets() {
  cadsim::Drawing drawing;
  for (const std::string sheet : {"Blatt 1", "Blatt 2"}) {
    cadsim::Sheet& added = drawing.sheets.emplace_back(cadsim::Sheet{.name = sheet});
    for (int n = 1; n <= 10; ++n) added.text_boxes.push_back({.id = Numbered("T", n), .text = "alt"});
    added.single_texts.push_back({.id = "S1", .text = "alt"});
    added.triple_texts.push_back({.id = "Q1", .texts = {"a", "b", "c"}});
  }
  return drawing;
}

TEST(Import, RecordsPassedOverAreNamedOnceAndEverythingElseIsApplied) {
  const cadsim::Drawing drawing = TwoFullSheets();
  const std::string file = kHeader + Line("T1", kTextBox, "Blatt 1", "neu 1") +
                           Line("815", kTextBox, "Blatt 1", "nie") + Line("S1", kSingleText, "Blatt 1", "neu S") +
                           Line("S1", "12345", "Blatt 2", "nie") + Line("Q1", kTripleText, "Blatt 2", "nur@@zwei") +
                           Line("Q1", kTripleText, "Blatt 1", "x@@y@@z") + Line("T2", kTextBox, "Blatt 2", "neu 2");
  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
  EXPECT_EQ(
      outcome.message_boxes,
      std::vector{OkBox("pranmor",
                        "Schriftfelddatei übernommen, aber 3 von 7 Datensätzen übergangen: 815 auf Blatt = Blatt 1 "
                        "(Zeile 3, ID nicht auf dem Blatt), S1 auf Blatt = Blatt 2 (Zeile 5, unbekannter Typ), "
                        "Q1 auf Blatt = Blatt 2 (Zeile 6, Dreifachtext ohne zwei @@)")});
  EXPECT_FALSE(outcome.kept_open) << "the message comes after the window has closed";
  EXPECT_TRUE(outcome.ended);
  ASSERT_TRUE(outcome.drawing);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[0].text_boxes[0].text = "neu 1";
  expected.sheets[0].single_texts[0].text = "neu S";
  expected.sheets[0].triple_texts[0] = {.id = "Q1", .texts = {"x", "y", "z"}};
  expected.sheets[1].text_boxes[1].text = "neu 2";
  EXPECT_EQ(outcome.final_drawing, expected);
}

// Two unnamed text boxes and two single texts of one name: the export writes
// each, and the import of that very file writes none of them and says
// nothing, as the file asks for no change; where it asks for one, the import
// names that record alone.
TEST(Import, ADrawingWithItemsOfOneNameRoundTripsUnchangedWithoutAMessage) {
  cadsim::Drawing drawing = TwoFullSheets();
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "ohne Namen 1"});
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "ohne Namen 2"});
  drawing.sheets[1].single_texts.push_back({.id = "S1", .text = "zweites S1"});
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(exported.message_boxes, std::vector<MessageBoxSeen>{});
  ASSERT_TRUE(exported.title_block);

  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = exported.title_block});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, static_cast<DWORD>(ExitCode::Done));
  EXPECT_EQ(outcome.final_drawing, outcome.drawing) << "every kept value and text as before";

  // Text boxes, single texts, triple texts, sheet by sheet: 12 lines a sheet
  // with the header first, the first sheet's unnamed boxes on lines 12 and 13.
  const Outcome edited = RunProgram(
      kPranmor, {.drawing = drawing, .title_block = Replaced(*exported.title_block, "ohne Namen 2", "geändert")});
  EXPECT_EQ(edited.message_boxes,
            std::vector{OkBox("pranmor",
                              "Schriftfelddatei übernommen, aber 1 von 27 Datensätzen übergangen: \"\" auf Blatt = "
                              "Blatt 1 (Zeile 13, doppelte ID)")});
  EXPECT_EQ(edited.exit_code, static_cast<DWORD>(ExitCode::Incomplete));
  EXPECT_EQ(edited.final_drawing, edited.drawing) << "neither unnamed box written";
}

// A double click too many: one pranmor runs, the other says so and ends;
// the values the run keeps around each text write are not mixed up.
TEST(Import, OfTwoImportsStartedAtOnceOneRunsAndTheOtherSaysSo) {
  cadsim::Drawing drawing = TwoFullSheets();
  for (cadsim::Sheet& sheet : drawing.sheets)
    for (std::size_t box = 0; box < sheet.text_boxes.size(); ++box)
      sheet.text_boxes[box].format[1] = Value{10.0 + static_cast<double>(box)};  // each box a size of its own
  std::string file = kHeader;
  cadsim::Drawing expected = drawing;
  for (cadsim::Sheet& sheet : expected.sheets)
    for (cadsim::TextBox& box : sheet.text_boxes) {
      box.text = "neu " + box.id + " " + sheet.name;
      file += Line(box.id, kTextBox, sheet.name, box.text);
    }

  const std::vector<Outcome> outcomes = RunTogether({kPranmor, kPranmor}, {.drawing = drawing, .title_block = file});
  ASSERT_EQ(outcomes.size(), 2u);
  const auto turned_away = std::ranges::find_if(outcomes, [](const Outcome& o) { return !o.message_boxes.empty(); });
  ASSERT_NE(turned_away, outcomes.end()) << "one of the two said that the other runs";
  const Outcome& ran = turned_away == outcomes.begin() ? outcomes[1] : outcomes[0];
  const std::vector<MessageBoxSeen> named{OkBox("pranmor", "pranmor läuft noch, dieser Start ändert nichts")};
  const std::vector<MessageBoxSeen> unnamed{
      OkBox("pranmor", "Ein anderer Lauf von zelvik oder pranmor läuft noch, dieser Start ändert nichts")};
  // The other run's progress window, shown at the same moment, may take the
  // foreground after the box took it: the box stays topmost, in front of it.
  std::vector<MessageBoxSeen> boxes = turned_away->message_boxes;
  for (MessageBoxSeen& box : boxes) box.foreground = true;
  EXPECT_TRUE(boxes == named || boxes == unnamed) << testing::PrintToString(turned_away->message_boxes);
  EXPECT_EQ(turned_away->progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(turned_away->ended);
  EXPECT_EQ(ran.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(ran.kept_open);
  EXPECT_TRUE(ran.ended);
  ASSERT_TRUE(ran.final_drawing);
  EXPECT_EQ(ran.final_drawing->sheets, expected.sheets) << "each text box its new text and its fourteen values";
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
