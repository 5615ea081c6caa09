// The title-block file on the Windows file system, in a folder whose name
// holds umlauts, with the code page of a German Windows (1252).
#include <windows.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/automation/cad_model.h"
#include "common/base/codepage.h"
#include "common/base/error_state.h"
#include "common/base/win_resources_win.h"
#include "common/titleblock/titleblock_file.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace fs = std::filesystem;

namespace {

class TitleBlockFileOnWindows : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() / (L"Zeichnungen f\u00FCr M\u00FCller " + std::to_wstring(GetCurrentProcessId()) +
                                     L" " + std::to_wstring(GetTickCount64()));
    fs::create_directories(folder_);
    target_ = folder_ / L"Geh\u00E4use.xls";
  }
  void TearDown() override {
    SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(folder_);
  }

  std::string Path() const {
    const std::u8string text = target_.u8string();
    return {text.begin(), text.end()};
  }
  void Export(TitleBlockWriter& writer) {
    writer.Open(Path());
    writer.WriteHeader();
    writer.WriteRecord({"Ma\xC3\x9F", TypeTextBox, "Blatt 1",
                        "\xC3\xA4u\xC3\x9F"
                        "ere"});
  }

  fs::path folder_, target_;
};

// What the export writes, in code page 1252, for the text box Maß on Blatt 1 that holds "äußere".
const std::string kExported = kHeader + RecordLine("Ma\xDF", TypeTextBox, "Blatt 1",
                                                   "\xE4u\xDF"
                                                   "ere");

TEST(TitleBlockCodePageOnWindows, UmlautsFitAndTheDiameterSignDoesNot) {
  EXPECT_EQ(AnsiFromUtf8("\xC3\xA4\xC3\x9F"), "\xE4\xDF");
  EXPECT_EQ(AnsiFromUtf8("\xE2\x8C\x80"), std::nullopt);
}

// The reader turns a field in the code page into UTF-8 strictly: no byte of
// code page 1252, its five undefined ones included, may fail it.
TEST(TitleBlockCodePageOnWindows, EveryByteReadsAsACharacterAndBack) {
  for (int byte = 1; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    const std::optional<std::string> text = Utf8FromAnsi(ansi);
    ASSERT_TRUE(text) << byte;
    EXPECT_EQ(AnsiFromUtf8(*text), ansi) << byte;
  }
}

TEST_F(TitleBlockFileOnWindows, WritesANewFileInTheCodePageAndReadsItBack) {
  TitleBlockWriter writer(LocalFileSystem());
  Export(writer);
  writer.Close();
  EXPECT_EQ(FileBytes(target_), kExported);
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Geh\xC3\xA4use.xls"});

  TitleBlockReader reader(LocalFileSystem());
  reader.Open(Path());
  std::string scratch;
  reader.ReadTextFields(scratch, scratch, scratch, scratch);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"Ma\xC3\x9F", TypeTextBox, "Blatt 1",
                                      "\xC3\xA4u\xC3\x9F"
                                      "ere"}));
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
}

TEST_F(TitleBlockFileOnWindows, ReplacesAnEarlierFileOnClose) {
  WriteFileBytes(target_, "\"old\",1,\"S\",\"v\"\r\n");
  TitleBlockWriter writer(LocalFileSystem());
  Export(writer);
  EXPECT_EQ(FileBytes(target_), "\"old\",1,\"S\",\"v\"\r\n");
  writer.Close();
  EXPECT_EQ(FileBytes(target_), kExported);
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Geh\xC3\xA4use.xls"});
}

TEST_F(TitleBlockFileOnWindows, AnExportThatFailsLeavesTheEarlierFileAndNoTemporary) {
  WriteFileBytes(target_, "old");
  {
    TitleBlockWriter writer(LocalFileSystem());
    Export(writer);
  }
  EXPECT_EQ(FileBytes(target_), "old");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Geh\xC3\xA4use.xls"});
}

TEST_F(TitleBlockFileOnWindows, AReadOnlyEarlierFileStays) {
  WriteFileBytes(target_, "old");
  ASSERT_TRUE(SetFileAttributesW(target_.c_str(), FILE_ATTRIBUTE_READONLY));
  TitleBlockWriter writer(LocalFileSystem());
  EXPECT_THROW(writer.Open(Path()), Failure);
  EXPECT_EQ(FileBytes(target_), "old");
  EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Geh\xC3\xA4use.xls"});
}

// Another program holds the earlier file open without letting it be deleted,
// as spreadsheet programs do: the writer finds it at its opening, before it
// writes anything, and the reader still reads it.
TEST_F(TitleBlockFileOnWindows, AnEarlierFileHeldOpenIsFoundAtTheOpeningAndStillRead) {
  for (const DWORD sharing : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(sharing);
    WriteFileBytes(target_, kExported);
    FileHandle held{
        CreateFileW(target_.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr)};
    ASSERT_TRUE(held);
    TitleBlockWriter writer(LocalFileSystem());
    EXPECT_THROW(writer.Open(Path()), Failure);
    TitleBlockReader reader(LocalFileSystem());
    reader.Open(Path());
    std::string id, type, sheet, value;
    reader.ReadTextFields(id, type, sheet, value);
    EXPECT_EQ(id, "TextboxID");
    held.reset();
    EXPECT_EQ(FileBytes(target_), kExported);
    EXPECT_EQ(FileNamesIn(folder_), std::vector<std::string>{"Geh\xC3\xA4use.xls"});
  }
}

}  // namespace

}  // namespace titleblock
