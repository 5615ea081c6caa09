// zelvik end to end: the title-block file beside the drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/automation/cad_model.h"
#include "common/base/utf16_win.h"
#include "common/run/exit_code.h"
#include "export/export_run.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

const std::string kThreeSheetsFile = kHeader +
                                     "\"T1\",2004510816,\"Blatt 1\",\"Rahmen 1\"\r\n"
                                     "\"Q1\",77832960,\"Blatt 1\",\"A@@B@@C\"\r\n"
                                     "\"T1\",2004510816,\"Blatt 2\",\"Rahmen 2\"\r\n"
                                     "\"Q1\",77832960,\"Blatt 2\",\"A@@B@@C\"\r\n"
                                     "\"T1\",2004510816,\"Blatt 3\",\"Rahmen 3\"\r\n"
                                     "\"Q1\",77832960,\"Blatt 3\",\"A@@B@@C\"\r\n";

TEST(Export, ThreeSheetsGiveTheHeaderAndSixRecordsBesideTheDrawing) {
  const Outcome outcome = RunProgram(kZelvik, {.drawing = DrawingFile("three_sheets.json")});
  EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"});
  EXPECT_EQ(outcome.title_block, kThreeSheetsFile);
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
  EXPECT_EQ(outcome.title_block, kHeader + "\"S1\",384307874,\"Bl\xE4tter\",\"Ma\xDFstab 1:10\"\r\n");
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

// Under wine as root every folder takes new files, so here the earlier file,
// made read-only, is what cannot be written.
TEST(Export, AReadOnlyEarlierFileGivesOneMessageNoWindowAndStaysAsItWas) {
  const std::string earlier = kHeader + RecordLine("T1", TypeTextBox, "Blatt 1", "von gestern");
  const Outcome outcome = RunProgram(
      kZelvik, {.drawing = DrawingFile("three_sheets.json"), .title_block = earlier, .title_block_read_only = true});
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", "Ergebnisdatei kann nicht geschrieben werden")});
  EXPECT_EQ(outcome.progress_states, std::vector<ProgressState>{});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.title_block, earlier);
  EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"});
}

// The earlier file is longer than the new content, so a file written over
// in place rather than replaced would keep its tail. Its values are none of
// the drawing's, so it is kept beside the new one.
TEST(Export, AnEarlierFileIsReplacedWhole) {
  std::string earlier = kHeader;
  for (int record = 1; record <= 40; ++record)
    earlier += "\"T" + std::to_string(record) + "\",2004510816,\"Blatt 1\",\"alter Wert\"\r\n";
  const struct {
    const char* name;
    cadsim::Drawing drawing;
    std::string file;
  } cases[] = {
      {"three sheets", DrawingFile("three_sheets.json"), kThreeSheetsFile},
      {"no items", {.sheets = {{.name = "Blatt 1"}}}, ""},
  };
  for (const auto& [name, drawing, file] : cases) {
    SCOPED_TRACE(name);
    const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing, .title_block = earlier});
    const std::string kept = zelvik::KeptPath(Utf8FromWide(outcome.title_block_path.wstring()));
    EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", zelvik::KeptFileMessage(kept, 40))});
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.title_block, file);
    EXPECT_EQ(outcome.files, (std::vector<std::string>{"Rahmen (nicht übernommen).xls", "Rahmen.xls"}));
  }
}

// Exported, edited as a spreadsheet saves it, then exported once more in
// place of an import: the edited file is kept beside the new one byte for
// byte, and the message names it. A file that only repeats the drawing, in
// whatever form a spreadsheet saved it, is replaced without a word.
TEST(Export, AnEarlierFileWithAnEditNotImportedIsKeptBesideTheNewOne) {
  const cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  const std::string edited =
      "TextboxID;Type;Sheetname;Value\r\nT1;2004510816;Blatt 1;Rahmen 1\r\nQ1;77832960;Blatt 1;A@@B@@C\r\n"
      "T1;2004510816;Blatt 2;Rahmen zwei, ge\xE4ndert\r\nQ1;77832960;Blatt 2;A@@B@@C\r\n"
      "T1;2004510816;Blatt 3;Rahmen 3\r\nQ1;77832960;Blatt 3;A@@B@@C\r\n";
  const Outcome outcome = RunProgram(kZelvik, {.drawing = drawing, .title_block = edited});
  const std::string kept = zelvik::KeptPath(Utf8FromWide(outcome.title_block_path.wstring()));
  EXPECT_EQ(outcome.message_boxes, std::vector{OkBox("zelvik", zelvik::KeptFileMessage(kept, 1))});
  EXPECT_FALSE(outcome.progress_states.empty()) << "the message comes after the window";
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exit_code, static_cast<DWORD>(ExitCode::EditsKept));
  EXPECT_EQ(outcome.title_block, kThreeSheetsFile);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{"Rahmen (nicht übernommen).xls", "Rahmen.xls"}));
  EXPECT_EQ(FileBytes(outcome.drawing_folder / L"Rahmen (nicht übernommen).xls"), edited) << "byte for byte";

  std::string repeated = edited;
  const std::string edit = "Rahmen zwei, ge\xE4ndert";
  repeated.replace(repeated.find(edit), edit.size(), "Rahmen 2");
  const Outcome quiet = RunProgram(kZelvik, {.drawing = drawing, .title_block = repeated});
  EXPECT_EQ(quiet.message_boxes, std::vector<MessageBoxSeen>{});
  EXPECT_EQ(quiet.exit_code, static_cast<DWORD>(ExitCode::Done));
  EXPECT_EQ(quiet.title_block, kThreeSheetsFile);
  EXPECT_EQ(quiet.files, std::vector<std::string>{"Rahmen.xls"}) << "no second file";
}

// Umlauts, ß, quotes, commas and a line break in code page 1252; one text
// that the code page lacks turns the whole file, lines already written
// included, into UTF-8 behind a byte order mark.
TEST(Export, TextsReachTheFileByteForByte) {
  cadsim::Drawing drawing;
  drawing.sheets.push_back({.name = "Blätter",
                            .text_boxes = {{.id = "T1", .text = "Geprüft:\r\nMüller, Weiß"}},
                            .single_texts = {{.id = "S1", .text = "Maßstab \"1:10\", grob"}},
                            .triple_texts = {{.id = "Q1", .texts = {"Größe", "A3, quer", "Öl \"Ä\""}}}});
  cadsim::Drawing with_diameter = drawing;
  with_diameter.sheets[0].single_texts.push_back({.id = "S2", .text = "⌀ 20"});

  const struct {
    const char* name;
    cadsim::Drawing drawing;
    std::string file;
  } cases[] = {
      {"code page 1252", drawing,
       kHeader + "\"T1\",2004510816,\"Bl\xE4tter\",\"Gepr\xFC"
                 "ft:\r\nM\xFCller, Wei\xDF\"\r\n"
                 "\"S1\",384307874,\"Bl\xE4tter\",\"Ma\xDFstab \"\"1:10\"\", grob\"\r\n"
                 "\"Q1\",77832960,\"Bl\xE4tter\",\"Gr\xF6\xDF"
                 "e@@A3, quer@@\xD6l \"\"\xC4\"\"\"\r\n"},
      {"UTF-8", with_diameter,
       "\xEF\xBB\xBF" + kHeader +
           "\"T1\",2004510816,\"Bl\xC3\xA4tter\",\"Gepr\xC3\xBC"
           "ft:\r\nM\xC3\xBCller, Wei\xC3\x9F\"\r\n"
           "\"S1\",384307874,\"Bl\xC3\xA4tter\",\"Ma\xC3\x9Fstab \"\"1:10\"\", grob\"\r\n"
           "\"S2\",384307874,\"Bl\xC3\xA4tter\",\"\xE2\x8C\x80 20\"\r\n"
           "\"Q1\",77832960,\"Bl\xC3\xA4tter\",\"Gr\xC3\xB6\xC3\x9F"
           "e@@A3, quer@@\xC3\x96l \"\"\xC3\x84\"\"\"\r\n"},
  };
  for (const auto& [name, case_drawing, file] : cases) {
    SCOPED_TRACE(name);
    const Outcome outcome = RunProgram(kZelvik, {.drawing = case_drawing});
    EXPECT_EQ(outcome.message_boxes, std::vector<MessageBoxSeen>{});
    EXPECT_EQ(outcome.title_block, file);
    EXPECT_EQ(outcome.files, std::vector<std::string>{"Rahmen.xls"});
  }
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
