// Title-block files as users' programs save them and drawings where users
// keep them: files without a byte order mark in code page 1252 or UTF-8, a
// file without its header line, and drawings at paths beyond 260
// characters or in folders named beyond the code page.
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/automation/cad_model.h"
#include "common/base/utf16_win.h"
#include "tests/e2e/case_checks_win.h"
#include "tests/e2e/harness_win.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace e2e {
namespace {

std::string TextBoxLine(const std::string& sheet, const std::string& value) {
  return RecordLine("T1", TypeTextBox, sheet, value);
}

// The three text boxes of three_sheets.json as the file holds them, and the
// texts the drawing must show afterwards.
struct EncodedFile {
  const char* what;
  std::string file;
  std::vector<std::string> texts;
};

TEST(FileForms, FilesWithoutAByteOrderMarkGiveTheTextsAsTheyWereWritten) {
  const EncodedFile cases[] = {
      {"Windows-1252 with Ma\xC3\x9F\xC2\xB2 (DF B2, also UTF-8 for NKo U+07F2)",
       kHeader + TextBoxLine("Blatt 1", "Ma\xDF\xB2") + TextBoxLine("Blatt 2", "Fu\xDF\x85"),
       {"Maß²", "Fuß…", "Rahmen 3"}},
      {"Windows-1252 with \xC3\x98\xC2\xB1"
       "0,1 (D8 B1, also UTF-8 for an Arabic letter)",
       kHeader +
           TextBoxLine("Blatt 1",
                       "\xD8\xB1"
                       "0,1") +
           TextBoxLine("Blatt 3",
                       "\xD8\xB1"
                       "0,05 mm"),
       {"Ø±0,1", "Rahmen 2", "Ø±0,05 mm"}},
      {"UTF-8 without a mark",
       kHeader + TextBoxLine("Blatt 1", "Größe ⌀40") + TextBoxLine("Blatt 2", "Чертёж № 5") +
           TextBoxLine("Blatt 3", "図面番号 µm"),
       {"Größe ⌀40", "Чертёж № 5", "図面番号 µm"}},
  };
  for (const EncodedFile& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = c.file});
    ExpectEndedQuietly(outcome);
    cadsim::Drawing expected = *outcome.drawing;
    for (std::size_t sheet = 0; sheet < c.texts.size(); ++sheet)
      expected.sheets[sheet].text_boxes[0].text = c.texts[sheet];
    EXPECT_EQ(outcome.final_drawing, expected);
  }
}

TEST(FileForms, AFileWithoutItsHeaderLineHasEveryRecordApplied) {
  const std::string file =
      TextBoxLine("Blatt 1", "eins") + "\"Q1\",77832960,\"Blatt 2\",\"X@@Y@@Z\"\r\n" + TextBoxLine("Blatt 3", "drei");
  const Outcome outcome = RunProgram(kPranmor, {.drawing = DrawingFile("three_sheets.json"), .title_block = file});
  ExpectEndedQuietly(outcome);
  cadsim::Drawing expected = *outcome.drawing;
  expected.sheets[0].text_boxes[0].text = "eins";
  expected.sheets[1].triple_texts[0] = {"Q1", {"X", "Y", "Z"}};
  expected.sheets[2].text_boxes[0].text = "drei";
  EXPECT_EQ(outcome.final_drawing, expected);
  ASSERT_FALSE(outcome.progress_states.empty());
  EXPECT_EQ(outcome.progress_states.back().bar_maximum, 3) << "all three records are counted";
}

// The extended-length form of an absolute path, which the C++ library's
// folder functions and FindFirstFileW need beyond 260 characters.
std::wstring Extended(const std::filesystem::path& path) { return L"\\\\?\\" + path.wstring(); }

// <output>/paths/<name>/ with `folders` below it, made where missing and
// without the title-block file of an earlier run; gives the full name of the
// drawing Rahmen.dft there.
std::string DrawingIn(const std::string& name, const std::wstring& folders) {
  const std::filesystem::path folder = OutputFolder() / "paths" / name / folders;
  std::filesystem::create_directories(Extended(folder));
  DeleteFileW(Extended(folder / L"Rahmen.xls").c_str());
  return Utf8FromWide((folder / L"Rahmen.dft").wstring());
}

bool TemporaryFileBeside(const std::filesystem::path& title_block) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(Extended(title_block.parent_path() / L"~zelvik-*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Exported, one value edited, imported: exactly that edit reaches the
// drawing. The drawing holds "Maß²", which stays in code page 1252.
void ExpectRoundTrip(const std::string& full_name) {
  cadsim::Drawing drawing = DrawingFile("three_sheets.json");
  drawing.full_name = full_name;
  drawing.sheets[0].text_boxes[0].text = "Maß²";
  const Outcome exported = RunProgram(kZelvik, {.drawing = drawing});
  ExpectEndedQuietly(exported);
  ASSERT_TRUE(exported.title_block) << "no title-block file at " << full_name;
  EXPECT_NE(exported.title_block->find("\"Ma\xDF\xB2\""), std::string::npos) << *exported.title_block;
  EXPECT_FALSE(TemporaryFileBeside(exported.title_block_path));

  std::string edited = *exported.title_block;
  edited.replace(edited.find("Rahmen 2"), 8, "Rahmen zwei");
  const Outcome imported = RunProgram(kPranmor, {.drawing = drawing, .title_block = edited});
  ExpectEndedQuietly(imported);
  cadsim::Drawing expected = *imported.drawing;
  expected.sheets[1].text_boxes[0].text = "Rahmen zwei";
  EXPECT_EQ(imported.final_drawing, expected);
}

TEST(FileForms, ADrawingWithAFullNameOf300CharactersIsExportedAndImported) {
  std::string full_name = DrawingIn("long", L"");
  std::wstring folders;
  const std::size_t length = WideFromUtf8(full_name).size();
  ASSERT_LT(length + 40, 300u) << "the output folder leaves no room for folders of our own";
  const std::size_t room = 300 - length;  // for the folder names and their backslashes
  for (int n = 0; folders.size() + 43 <= room; ++n) folders += std::wstring(40, L'a' + n) + L"\\";
  folders += std::wstring(room - folders.size() - 1, L'z');
  full_name = DrawingIn("long", folders);
  ASSERT_EQ(WideFromUtf8(full_name).size(), 300u);
  ExpectRoundTrip(full_name);
}

TEST(FileForms, ADrawingInFoldersNamedBeyondTheCodePageIsExportedAndImported) {
  ExpectRoundTrip(DrawingIn("named",
                            L"Welle \u2300"
                            L"40\\\u56F3\u9762 \u30C6\u30B9\u30C8"));
}

}  // namespace
}  // namespace e2e

}  // namespace titleblock
