// pranmor on title-block files as the real LibreOffice Calc and Python's csv
// module save zelvik's export: other quoting, line ends, encodings and
// separators, the same texts.
#include <gtest/gtest.h>

#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/e2e/linux_command_win.h"
#include "tests/support/texts.h"

namespace titleblock {

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string SavedFile(const std::filesystem::path& path) {
  const std::optional<std::string> bytes = FileBytes(path);
  if (!bytes) throw std::runtime_error("no file " + UnixPath(path));
  return *bytes;
}

struct CalcSave {
  const char* name;
  int separator;  // as the filter takes it: the character's code
  int charset;    // 76 UTF-8, 1 Windows-1252, 65535 UTF-16
  bool quote_all_texts;
};

// `file` opened in Calc as text CSV (comma, double quotes, UTF-8, quoted
// fields as text, German settings) and saved as text CSV as `save` says.
// Calc gets a profile of its own in the build tree; its first start there
// takes a few seconds.
std::string SavedByCalc(const std::string& file, const CalcSave& save) {
  const std::filesystem::path folder = FolderHolding(save.name, "Rahmen.csv", file);
  const std::string profile = "file://" + UnixPath(OutputFolder() / "libreoffice-profile");
  const std::string save_options = std::to_string(save.separator) + ",34," + std::to_string(save.charset) +
                                   ",1,,1031," + (save.quote_all_texts ? "true" : "false") + ",false,true";
  RunOnLinux("soffice --headless -env:UserInstallation=" + profile +
                 " --infilter='CSV:44,34,76,1,,1031,true,false'"
                 " --convert-to 'csv:Text - txt - csv (StarCalc):" +
                 save_options + "' --outdir saved Rahmen.csv",
             folder, 120s);
  return SavedFile(folder / "saved" / "Rahmen.csv");
}

constexpr CalcSave kCalcSaves[] = {
    {"calc-utf8", ',', 76, false},
    {"calc-utf8-every-text-quoted", ',', 76, true},
    {"calc-cp1252", ',', 1, false},
    {"calc-cp1252-every-text-quoted", ',', 1, true},
    {"calc-semicolons-cp1252", ';', 1, false},
    {"calc-tabs-utf16", '\t', 65535, false},
};

// The fixture holds umlauts, ß, "⌀", quotes, commas, a semicolon, leading
// and trailing blanks, an empty text, a line break and triple texts.
TEST(Spreadsheet, WhatCalcSavesOfTheExportIsTakenBackAsTheDrawingWas) {
  const cadsim::Drawing drawing = DrawingFile("spreadsheet_texts.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  ASSERT_TRUE(exported.title_block->starts_with(kByteOrderMark)) << "the fixture's \"⌀\" makes the export UTF-8";

  for (const CalcSave& save : kCalcSaves) {
    SCOPED_TRACE(save.name);
    const std::string file = SavedByCalc(*exported.title_block, save);
    ASSERT_FALSE(file.starts_with(kByteOrderMark));
    const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
    ExpectEndedQuietly(outcome);
    ASSERT_TRUE(outcome.drawing);
    // Calc saves a line break inside a cell as LF, which is no change of
    // the text; "⌀", which code page 1252 lacks, it saves as "?".
    cadsim::Drawing expected = *outcome.drawing;
    if (save.charset == 1) expected.sheets[0].single_texts[1].text = "? 20 H7";
    EXPECT_EQ(outcome.final_drawing, expected);
  }
}

// Minimal quoting, LF line ends, UTF-8 without a byte order mark: what the
// many small scripts that produce such files write. The script changes one
// value, and only that item's text changes.
TEST(Spreadsheet, WhatPythonsCsvModuleWritesOfTheExportIsTakenBackWithItsOneChange) {
  const cadsim::Drawing drawing = DrawingFile("spreadsheet_texts.json");
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ASSERT_TRUE(exported.title_block);
  const std::filesystem::path folder = FolderHolding("python-csv", "Rahmen.xls", *exported.title_block);
  RunOnLinux(
      "python3 - <<'END'\n"
      "import csv\n"
      "with open('Rahmen.xls', encoding='utf-8-sig', newline='') as file:\n"
      "    rows = list(csv.reader(file))\n"
      "changed = [row for row in rows if row[0] == 'S1' and row[2] == 'Blätter 2']\n"
      "assert len(changed) == 1, rows\n"
      "changed[0][3] = 'Ölwanne größer'\n"
      "with open('written.csv', 'w', encoding='utf-8', newline='') as file:\n"
      "    csv.writer(file, lineterminator='\\n').writerows(rows)\n"
      "END",
      folder, 60s);
  const std::string file = SavedFile(folder / "written.csv");
  ASSERT_TRUE(file.starts_with("TextboxID,Type,Sheetname,Value\n")) << file;

  const Outcome outcome = RunProgram(kPranmor, {.drawing = drawing, .title_block = file});
  ExpectEndedQuietly(outcome);
  ASSERT_TRUE(outcome.drawing);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[1].single_texts[0].text = "Ölwanne größer";
  EXPECT_EQ(outcome.final_drawing, expected) << "the line break inside quotes stays CR LF";
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
