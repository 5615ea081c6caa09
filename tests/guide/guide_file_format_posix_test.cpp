// The guide's account of the file format and what pranmor reads: the table
// of texts saved in Windows-1252 or UTF-8 without a byte order mark, the
// example record, which begins a file without its header line, and the
// temporary file's name beside the example's title-block file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "common/temporary_name.h"
#include "common/titleblock_file.h"
#include "tests/support/fake_platform.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace {

const std::filesystem::path kSourceDir = GUIDE_TEST_SOURCE_DIR;
constexpr char kPath[] = "Rahmen.xls";

std::string Guide() {
  std::ifstream file(kSourceDir / "docs/Anleitung.md", std::ios::binary);
  EXPECT_TRUE(file) << "cannot read the guide";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

struct EncodingRow {
  std::string text;
  std::string saved_in;
  std::string read_as;
};

// The rows "| `text` | saved in | read as ... |" of the guide's table.
std::vector<EncodingRow> EncodingRows() {
  std::istringstream guide(Guide());
  const std::regex row(R"(^\s*\| `([^`]+)` \| (Windows-1252|UTF-8) \| (Windows-1252|UTF-8)\b.*\|$)");
  std::vector<EncodingRow> rows;
  for (std::string line; std::getline(guide, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row)) rows.push_back({match[1], match[2], match[3]});
  }
  return rows;
}

TEST(GuideFileFormat, TheTextsOfTheEncodingTableReadAsTheGuideSays) {
  const std::vector<EncodingRow> rows = EncodingRows();
  ASSERT_GE(rows.size(), 4U) << "the guide's table of texts and their encodings is missing";
  for (const EncodingRow& row : rows) {
    SCOPED_TRACE(row.text + " saved in " + row.saved_in);
    const std::string bytes = row.saved_in == "UTF-8" ? row.text : AnsiFromUtf8(row.text).value();
    MemoryFileSystem files;
    files.files[kPath] =
        "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n\"T1\",2004510816,\"Blatt1\",\"" + bytes + "\"\r\n";
    EXPECT_EQ(ReadsAsUtf8(files.files[kPath]), row.read_as == "UTF-8");
    const std::vector<TitleBlockRecord> records = ReadBack(files, kPath);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].value, row.text);
  }
}

TEST(GuideFileFormat, AFileThatBeginsWithTheExampleRecordHasNoHeader) {
  std::smatch match;
  const std::string guide = Guide();
  ASSERT_TRUE(std::regex_search(guide, match, std::regex(R"(`("Zeichnungsnummer",[^`]+)`)")))
      << "the guide's example record is missing";
  MemoryFileSystem files;
  files.files[kPath] = match[1].str() + "\r\n";
  // Taken as a header, the line would give no record at all.
  EXPECT_EQ(ReadBack(files, kPath),
            (std::vector<TitleBlockRecord>{{"Zeichnungsnummer", 2004510816, "Blatt1", "ZN-4711-0815"}}));
}

TEST(GuideFileFormat, TheTemporaryFileIsNamedAsTheGuideSays) {
  const std::string guide = Guide();
  EXPECT_NE(guide.find("`~zelvik-<Prüfwert>-<n>.tmp`"), std::string::npos) << "the guide does not give the pattern";
  std::smatch match;
  ASSERT_TRUE(std::regex_search(guide, match, std::regex(R"(Für `([^`]+\.xls)` heißt sie `([^`]+)`)")))
      << "the guide's example of a temporary name is missing";
  EXPECT_EQ(match[2].str(), TemporaryName(match[1].str(), 0));
  EXPECT_TRUE(std::regex_match(match[2].str(), std::regex(R"(~zelvik-[0-9a-f]{8}-0\.tmp)")));
}

}  // namespace

}  // namespace titleblock
