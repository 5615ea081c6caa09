// pranmor end to end where a record names no item it can write into, where
// two runs would meet, and where the title-block file changes under the run.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cadsim/drawing.h"
#include "common/codepage_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/texts.h"

namespace titleblock {

namespace e2e {
namespace {

const std::string kHeader = "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n";

std::string Line(const std::string& id, const std::string& type, const std::string& sheet, const std::string& value) {
  return "\"" + id + "\"," + type + ",\"" + sheet + "\",\"" + value + "\"\r\n";
}

const std::string kTextBox = "2004510816";
const std::string kSingleText = "384307874";
const std::string kTripleText = "77832960";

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

TEST(Records, RecordsPassedOverAreNamedOnceAndEverythingElseIsApplied) {
  const cadsim::Drawing drawing = TwoFullSheets();
  const std::string file = kHeader + Line("T1", kTextBox, "Blatt 1", "neu 1") +
                           Line("815", kTextBox, "Blatt 1", "nie") + Line("S1", kSingleText, "Blatt 1", "neu S") +
                           Line("S1", "12345", "Blatt 2", "nie") + Line("Q1", kTripleText, "Blatt 2", "nur@@zwei") +
                           Line("Q1", kTripleText, "Blatt 1", "x@@y@@z") + Line("T2", kTextBox, "Blatt 2", "neu 2");
  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
  EXPECT_EQ(outcome.message_boxes,
            std::vector{OkBox("pranmor",
                              "Schriftfelddatei übernommen, aber 3 Datensätze übergangen: 815 auf Blatt = Blatt 1 "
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
// each, the import of that very file writes none of them, and names them.
TEST(Records, ADrawingWithItemsOfOneNameComesBackUnchangedAndTheyAreNamed) {
  cadsim::Drawing drawing = TwoFullSheets();
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "ohne Namen 1"});
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "ohne Namen 2"});
  drawing.sheets[1].single_texts.push_back({.id = "S1", .text = "zweites S1"});
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  EXPECT_EQ(exported.message_boxes, std::vector<MessageBoxSeen>{});
  ASSERT_TRUE(exported.title_block);

  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = exported.title_block});
  // Text boxes, single texts, triple texts, sheet by sheet: 12 lines a sheet
  // with the header first, the first sheet's unnamed boxes on lines 12 and 13.
  EXPECT_EQ(
      outcome.message_boxes,
      std::vector{OkBox("pranmor",
                        "Schriftfelddatei übernommen, aber 4 Datensätze übergangen: \"\" auf Blatt = Blatt 1 "
                        "(Zeile 12, doppelte ID), \"\" auf Blatt = Blatt 1 (Zeile 13, doppelte ID), S1 auf "
                        "Blatt = Blatt 2 (Zeile 26, doppelte ID), S1 auf Blatt = Blatt 2 (Zeile 27, doppelte ID)")});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.final_drawing, outcome.drawing) << "every kept value and text as before";
}

// A double click too many: one pranmor runs, the other says so and ends;
// the values the run keeps around each text write are not mixed up.
TEST(Records, OfTwoImportsStartedAtOnceOneRunsAndTheOtherSaysSo) {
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
  EXPECT_TRUE(turned_away->message_boxes == named || turned_away->message_boxes == unnamed)
      << testing::PrintToString(turned_away->message_boxes);
  EXPECT_EQ(turned_away->progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(turned_away->ended);
  EXPECT_EQ(ran.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_FALSE(ran.kept_open);
  EXPECT_TRUE(ran.ended);
  ASSERT_TRUE(ran.final_drawing);
  EXPECT_EQ(ran.final_drawing->sheets, expected.sheets) << "each text box its new text and its fourteen values";
}

// The file saved again and again, now shorter, now longer, while pranmor runs:
// whenever its two readings differ, the run says so and applies nothing;
// when they agree, it applies the one file it read twice. Runs are made
// until the change has come between the two readings once.
TEST(Records, AFileReplacedBetweenTheTwoReadingsIsNamedAndNothingIsApplied) {
  const std::filesystem::path folder = OutputFolder() / "cases" / "Records.FileReplaced";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  cadsim::Drawing drawing = TwoFullSheets();
  drawing.full_name = Utf8FromWide((folder / "Rahmen.dft").wstring());
  const std::filesystem::path path = folder / "Rahmen.xls";
  const std::string shorter = kHeader + Line("T1", kTextBox, "Blatt 1", "kurz");
  const std::string longer =
      shorter + Line("T2", kTextBox, "Blatt 1", "lang") + Line("T3", kTextBox, "Blatt 2", "lang");
  cadsim::Drawing after_shorter = drawing, after_longer = drawing;
  after_shorter.sheets[0].text_boxes[0].text = after_longer.sheets[0].text_boxes[0].text = "kurz";
  after_longer.sheets[0].text_boxes[1].text = after_longer.sheets[1].text_boxes[2].text = "lang";
  const std::string changed_message =
      "Schriftfelddatei = " + drawing.full_name.substr(0, drawing.full_name.size() - 4) +
      ".xls wurde während des Lesens geändert, kein Datensatz übernommen (Abbruch)";

  bool change_seen = false;
  for (int run = 1; run <= 12 && !change_seen; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    WriteFileBytes(path, shorter);
    std::atomic<bool> saving{true};
    std::thread spreadsheet([&] {
      const std::filesystem::path saved = folder / "saved.tmp";
      for (bool long_one = true; saving; long_one = !long_one) {
        WriteFileBytes(saved, long_one ? longer : shorter);
        MoveFileExW(saved.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
        Sleep(1);
      }
    });
    const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing});
    saving = false;
    spreadsheet.join();
    ASSERT_TRUE(outcome.final_drawing);
    if (outcome.message_boxes.empty()) {
      EXPECT_TRUE(outcome.final_drawing->sheets == after_shorter.sheets ||
                  outcome.final_drawing->sheets == after_longer.sheets)
          << "one file, read twice, applied whole";
      continue;
    }
    change_seen = true;
    EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("pranmor", changed_message)});
    EXPECT_TRUE(outcome.kept_open);
    EXPECT_EQ(outcome.final_drawing->sheets, drawing.sheets) << "nothing applied";
  }
  EXPECT_TRUE(change_seen) << "the file never changed between the two readings";
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
