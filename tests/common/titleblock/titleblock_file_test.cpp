#include "common/titleblock/titleblock_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <random>

#include "common/automation/cad_model.h"
#include "common/base/codepage.h"
#include "common/base/unicode.h"
#include "tests/support/failure_of.h"
#include "tests/support/fake_platform.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

void PrintTo(const TitleBlockRecord& record, std::ostream* out) {
  *out << testing::PrintToString(record.id) << "," << record.type << "," << testing::PrintToString(record.sheet_name)
       << "," << testing::PrintToString(record.value);
}

namespace {

constexpr char kPath[] = "C:\\Plans\\Frame.xls";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

std::string Written(const std::vector<TitleBlockRecord>& records) {
  MemoryFileSystem files;
  TitleBlockWriter writer(files);
  writer.Open(kPath);
  writer.WriteHeader();
  for (const TitleBlockRecord& record : records) writer.WriteRecord(record);
  writer.Close();
  return files.files.at(kPath);
}

// The import's counting pass: -1, then one more for every group of four
// fields, the header read as texts and every later group as a record; 0 and
// then one more for every record of a file that begins with a record.
int CountRecords(MemoryFileSystem& files, std::vector<int>* unreadable_lines = nullptr) {
  TitleBlockReader reader(files);
  reader.Open(kPath);
  int count = reader.AtHeader() || reader.AtEnd() ? -1 : 0;
  std::string scratch;
  TitleBlockRecord record;
  while (!reader.AtEnd()) {
    try {
      if (reader.AtHeader())
        reader.ReadTextFields(scratch, scratch, scratch, scratch);
      else
        reader.ReadRecord(record);
    } catch (const Failure&) {
      if (unreadable_lines) unreadable_lines->push_back(reader.RecordLine());
    }
    ++count;
  }
  reader.Close();
  return count;
}

MemoryFileSystem FileHolding(std::string content) {
  MemoryFileSystem files;
  files.files[kPath] = std::move(content);
  return files;
}

// A table case's `what` as the name of its test.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

TEST(TitleBlockWriter, OneTextBoxGivesTheHeaderAndOneLine) {
  EXPECT_EQ(Written({{"Titel", TypeTextBox, "Blatt1", "Welle"}}),
            std::string{kHeader} + "\"Titel\",2004510816,\"Blatt1\",\"Welle\"\r\n");
}

struct LineCase {
  const char* what;
  TitleBlockRecord record;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockWrittenLine : public testing::TestWithParam<LineCase> {};

TEST_P(TitleBlockWrittenLine, IsExactlyTheRecordsSyntax) {
  EXPECT_EQ(Written({GetParam().record}), kHeader + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockWrittenLine,
    testing::Values(LineCase{"empty texts", {"", TypeSingleText, "", ""}, "\"\",384307874,\"\",\"\"\r\n"},
                    LineCase{"commas and blanks",
                             {" a, b ", TypeSingleText, "S, 1", " x "},
                             "\" a, b \",384307874,\"S, 1\",\" x \"\r\n"},
                    LineCase{"three empty triple texts",
                             {"Q", TypeTripleText, "S", EncodeTripleValue("", "", "")},
                             "\"Q\",77832960,\"S\",\"@@@@\"\r\n"},
                    LineCase{"separator in the third triple text",
                             {"Q", TypeTripleText, "S", EncodeTripleValue("A", "B", "C@@D")},
                             "\"Q\",77832960,\"S\",\"A@@B@@C@@D\"\r\n"},
                    LineCase{"quotes doubled",
                             {"\"", TypeTextBox, "a\"b", "\"\""},
                             "\"\"\"\",2004510816,\"a\"\"b\",\"\"\"\"\"\"\r\n"},
                    LineCase{"line breaks kept",
                             {"T", TypeTextBox, "S", "1\r\n2\n3\r"},
                             "\"T\",2004510816,\"S\",\"1\r\n2\n3\r\"\r\n"},
                    LineCase{"a negative type code", {"T", -5, "S", "v"}, "\"T\",-5,\"S\",\"v\"\r\n"},
                    LineCase{"umlauts as single bytes",
                             {"\xC3\xA4", TypeTextBox, "\xC3\x9F", "\xE2\x82\xAC"},
                             "\"\xE4\",2004510816,\"\xDF\",\"\x80\"\r\n"}),
    CaseName<LineCase>);

TEST(TitleBlockWriter, GoesOverToUtf8WithByteOrderMarkAtTheFirstTextTheCodePageLacks) {
  const std::string diameter = "\xE2\x8C\x80";  // U+2300
  EXPECT_EQ(Written({{"T\xC3\xA4", TypeTextBox, "S", "1"},
                     {"D", TypeTextBox, "S", diameter},
                     {"T\xC3\xA4", TypeTextBox, "S", "2"}}),
            kByteOrderMark + std::string{kHeader} + "\"T\xC3\xA4\",2004510816,\"S\",\"1\"\r\n" +
                "\"D\",2004510816,\"S\",\"" + diameter + "\"\r\n" + "\"T\xC3\xA4\",2004510816,\"S\",\"2\"\r\n");
}

// "âŒ€" is E2 8C 80 in code page 1252: the bytes of "⌀" in UTF-8.
TEST(TitleBlockWriter, WritesUtf8WithByteOrderMarkWhenTheCodePageBytesWouldReadAsUtf8) {
  const std::vector<TitleBlockRecord> records{{"T", TypeTextBox, "S", "\xC3\xA2\xC5\x92\xE2\x82\xAC"}};
  const std::string file = Written(records);
  EXPECT_EQ(file,
            kByteOrderMark + std::string{kHeader} + "\"T\",2004510816,\"S\",\"\xC3\xA2\xC5\x92\xE2\x82\xAC\"\r\n");
  MemoryFileSystem files = FileHolding(file);
  EXPECT_EQ(ReadBack(files, kPath), records);
  EXPECT_TRUE(Written({{"T", TypeTextBox, "S", "\xC3\xA2\xC5\x92\xE2\x82\xAC \xC3\xA4"}}).starts_with(kHeader))
      << "with one byte that is not UTF-8 the file stays in the code page";
  EXPECT_TRUE(Written({{"T", TypeTextBox, "S", "\xC3\xA2\xC5\x92\xE2\x82\xAC"}, {"T", TypeTextBox, "S", "\xC3\xA4"}})
                  .starts_with(kHeader))
      << "so too when that byte is in a later record";
  EXPECT_TRUE(Written({{"T", TypeTextBox, "S", "\xC3\xA4"}, {"T", TypeTextBox, "S", "\xC3\xA2\xC5\x92\xE2\x82\xAC"}})
                  .starts_with(kHeader))
      << "or in an earlier one";
  EXPECT_TRUE(Written({{"T", TypeTextBox, "S", "x"}, {"T", TypeTextBox, "S", "\xC3\xA2\xC5\x92\xE2\x82\xAC"}})
                  .starts_with(kByteOrderMark))
      << "bytes that read as UTF-8 in a later record, after ASCII alone";
}

// "Maß²" is DF B2 in code page 1252, well-formed UTF-8 for NKo U+07F2,
// which the reader does not take for the file's text.
TEST(TitleBlockWriter, KeepsTheCodePageForBytesThatAreUtf8OnlyByChance) {
  const std::vector<TitleBlockRecord> records{{"T", TypeTextBox, "S", "Ma\xC3\x9F\xC2\xB2"},
                                              {"T", TypeTextBox, "S",
                                               "\xC3\x98\xC2\xB1"
                                               "0,1"}};
  const std::string file = Written(records);
  EXPECT_EQ(file, kHeader + std::string{"\"T\",2004510816,\"S\",\"Ma\xDF\xB2\"\r\n"} +
                      "\"T\",2004510816,\"S\",\"\xD8\xB1"
                      "0,1\"\r\n");
  MemoryFileSystem files = FileHolding(file);
  EXPECT_EQ(ReadBack(files, kPath), records);
}

TEST(TitleBlockWriter, ADrawingWithoutItemsLeavesAnEmptyFile) {
  MemoryFileSystem files;
  files.files[kPath] = "old";
  TitleBlockWriter writer(files);
  writer.Open(kPath);
  writer.Close();
  EXPECT_EQ(files.files.at(kPath), "");
}

TEST(TitleBlockWriter, ReplacesTheEarlierFileOnlyWhenClosed) {
  MemoryFileSystem files;
  files.files[kPath] = "old";
  {
    TitleBlockWriter writer(files);
    writer.Open(kPath);
    writer.WriteHeader();
    EXPECT_EQ(files.files.at(kPath), "old");
    writer.Close();
  }
  EXPECT_EQ(files.files.at(kPath), kHeader);
  EXPECT_TRUE(files.temporaries.empty());

  {
    TitleBlockWriter unclosed(files);
    unclosed.Open(kPath);
    unclosed.WriteHeader();
  }
  EXPECT_EQ(files.files.at(kPath), kHeader);
  EXPECT_TRUE(files.temporaries.empty());
}

TEST(TitleBlockWriter, AfterAFailedWriteCloseFailsAndTheEarlierFileStays) {
  MemoryFileSystem files;
  files.files[kPath] = "old";
  files.fail_write_number = 1;
  TitleBlockWriter writer(files);
  writer.Open(kPath);
  writer.WriteHeader();
  EXPECT_EQ(FailureNumber([&] { writer.WriteRecord({"A", TypeTextBox, "S", "a"}); }), errors::kFileWriteFailed);
  EXPECT_EQ(FailureNumber([&] { writer.WriteRecord({"B", TypeTextBox, "S", "b"}); }), errors::kFileWriteFailed);
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), errors::kFileWriteFailed);
  EXPECT_EQ(files.files.at(kPath), "old");
  EXPECT_TRUE(files.temporaries.empty());
}

TEST(TitleBlockWriter, FailsWhenNotOpenOrWhenTheFileCannotBeCreatedOrPutInPlace) {
  MemoryFileSystem files;
  TitleBlockWriter writer(files);
  EXPECT_EQ(FailureNumber([&] { writer.WriteHeader(); }), errors::kBadFileMode);
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), errors::kBadFileMode);

  files.fail_create = true;
  EXPECT_NE(FailureNumber([&] { writer.Open(kPath); }), 0);
  EXPECT_EQ(FailureNumber([&] { writer.WriteHeader(); }), errors::kBadFileMode);

  files.fail_create = false;
  files.fail_commit = true;
  writer.Open(kPath);
  writer.WriteHeader();
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), errors::kFileWriteFailed);
  EXPECT_FALSE(files.files.contains(kPath));
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), errors::kBadFileMode);
}

TEST(TitleBlockTripleValue, RefusesFirstAndSecondTextsItCouldNotGiveBack) {
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"A@@", "B"}, {"A", "@@B"}, {"A@", "B"}, {"A", "B@"}, {"@@", ""}})
    EXPECT_EQ(FailureNumber([&first = first, &second = second] { EncodeTripleValue(first, second, "C"); }),
              errors::kInvalidCall)
        << first << " / " << second;
  EXPECT_EQ(EncodeTripleValue("@A", "@B", "@@C@"), "@A@@@B@@@@C@");
}

TEST(TitleBlockTripleValue, DecodesAtTheFirstTwoSeparators) {
  struct Case {
    std::string value;
    bool decodes;
    std::string first, second, third;
  };
  for (const Case& c : {Case{"A@@B@@C", true, "A", "B", "C"}, Case{"A@@B@@", true, "A", "B", ""},
                        Case{"@@@@", true, "", "", ""}, Case{"A@@B@@C@@D", true, "A", "B", "C@@D"},
                        Case{"A@@B", false, "x", "y", "z"}, Case{"ABC", false, "x", "y", "z"}}) {
    std::string first = "x", second = "y", third = "z";
    EXPECT_EQ(DecodeTripleValue(c.value, first, second, third), c.decodes) << c.value;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(third, c.third);
  }
}

TEST(TitleBlockReader, CountsTheRecordsAsTheImportDoes) {
  MemoryFileSystem header_only = FileHolding(kHeader);
  EXPECT_EQ(CountRecords(header_only), 0);
  MemoryFileSystem empty = FileHolding("");
  EXPECT_EQ(CountRecords(empty), -1);
  MemoryFileSystem blank_lines = FileHolding("\r\n  \n\t\r ");
  EXPECT_EQ(CountRecords(blank_lines), -1);
  MemoryFileSystem byte_order_mark = FileHolding(kByteOrderMark);
  EXPECT_EQ(CountRecords(byte_order_mark), -1);
  MemoryFileSystem three = FileHolding(
      Written({{"A", TypeTextBox, "S", "x\r\ny"}, {"B", TypeSingleText, "S", ","}, {"C", TypeTripleText, "S", "\""}}));
  EXPECT_EQ(CountRecords(three), 3);
}

TEST(TitleBlockReader, ReadsTheHeaderAndRecordsBack) {
  MemoryFileSystem files =
      FileHolding(std::string{kHeader} + "\"T1\",2004510816,\"Blatt 1\",\"a, \"\"b\"\"\r\nc\nd\r\"\r\n" +
                  "\"Q\xE4\",-2147483648,\"\xDF\",\"\"\r\n");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  std::string id, type, sheet, value;
  reader.ReadTextFields(id, type, sheet, value);
  EXPECT_EQ(std::vector<std::string>({id, type, sheet, value}),
            std::vector<std::string>({"TextboxID", "Type", "Sheetname", "Value"}));
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"T1", TypeTextBox, "Blatt 1", "a, \"b\"\r\nc\nd\r"}));
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"Q\xC3\xA4", INT32_MIN, "\xC3\x9F", ""}));
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
}

// A spreadsheet program writes number and date cells without quotes, and
// quotes a text only where its separator, a quote or a line break needs
// them; quotes beyond that mark a value written as text on purpose.
TEST(TitleBlockReader, TellsAValueInQuotesItDoesNotNeedFromOneAsASpreadsheetWritesIt) {
  const struct {
    const char* line;
    bool as_written;
  } cases[] = {
      {R"("A",384307874,"S","0815")", true},       {R"(A,384307874,S,"815")", true},
      {R"("A",384307874,"S","")", true},           {"A,384307874,S,815", false},
      {R"("A",384307874,"S",815)", false},         {"A,384307874,S,", false},
      {R"(A,384307874,S,"12,5")", false},          {"A,384307874,S,\"zwei\r\nZeilen\"", false},
      {R"(A,384307874,S,"ein ""Zitat""")", false}, {R"(A;384307874;S;"12,5")", true},
      {R"(A;384307874;S;"12;5")", false},          {"A;384307874;S;12,5", false},
      {"A\t384307874\tS\t\"12,5\"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryFileSystem files = FileHolding(std::string{c.line} + "\r\n" + c.line + "\r\n");
    TitleBlockReader reader(files);
    reader.Open(kPath);
    TitleBlockRecord record;
    reader.ReadRecord(record);
    EXPECT_EQ(reader.ValueWrittenAsText(), c.as_written);
    reader.ReadRecord(record);
    EXPECT_EQ(reader.ValueWrittenAsText(), c.as_written) << "the second record as the first";
  }
}

TEST(TitleBlockReader, TakesAFileInUtf8WhenItBeginsWithAByteOrderMark) {
  MemoryFileSystem files =
      FileHolding(std::string{kByteOrderMark} + kHeader + "\"\xE2\x8C\x80\",1,\"\xC3\xA4\",\"\xCE\xA9\"\r\n");
  EXPECT_EQ(ReadBack(files, kPath), (std::vector<TitleBlockRecord>{{"\xE2\x8C\x80", 1, "\xC3\xA4", "\xCE\xA9"}}));
}

TEST(TitleBlockReader, AcceptsLoneLineFeedsAndALastRecordWithoutLineEnd) {
  MemoryFileSystem files = FileHolding("\"A\",1,\"S\",\"a\"\n\"B\",2,\"S\",\"b\"");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"A", 1, "S", "a"}));
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"B", 2, "S", "b"}));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TitleBlockReader, ReadsTheTypeFieldAsDigitsWithASignQuotedOrNotOnlyForARecord) {
  MemoryFileSystem files = FileHolding(
      "\"A\",\"+1\",\"S\",\"a\"\r\n\"B\",2147483648,\"S\",\"b\"\r\n"
      "\"C\",\"-2147483648\",\"S\",\"c\"\r\n\"D\",+2147483647,\"S\",\"d\"\r\n");
  std::vector<int> unreadable;
  EXPECT_EQ(CountRecords(files, &unreadable), 3);
  EXPECT_EQ(unreadable, std::vector<int>{2});
  std::string scratch;
  TitleBlockReader reader(files);
  reader.Open(kPath);
  std::string type;
  reader.ReadTextFields(scratch, type, scratch, scratch);
  EXPECT_EQ(type, "+1");
  reader.ReadTextFields(scratch, type, scratch, scratch);
  EXPECT_EQ(type, "2147483648");

  reader.Open(kPath);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"A", 1, "S", "a"}));
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), errors::kOverflow);
  EXPECT_EQ(record, (TitleBlockRecord{"A", 1, "S", "a"}));
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"C", INT32_MIN, "S", "c"}));
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"D", INT32_MAX, "S", "d"}));
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TitleBlockReader, FailsWhenNotOpenOrPastTheEnd) {
  MemoryFileSystem files;
  TitleBlockReader reader(files);
  EXPECT_EQ(FailureNumber([&] { reader.Open(kPath); }), errors::kFileNotFound);
  EXPECT_EQ(FailureNumber([&] { reader.AtEnd(); }), errors::kBadFileMode);
  EXPECT_EQ(FailureNumber([&] { reader.Close(); }), errors::kBadFileMode);
  files.files[kPath] = "";
  reader.Open(kPath);
  std::string scratch;
  EXPECT_EQ(FailureNumber([&] { reader.ReadTextFields(scratch, scratch, scratch, scratch); }), errors::kBadRecord);
  reader.Close();
  TitleBlockRecord record;
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), errors::kBadFileMode);
}

struct MalformedCase {
  const char* what;
  std::string line;
  bool takes_the_rest = false;  // nothing after it can be told from the text
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockMalformedRecord : public testing::TestWithParam<MalformedCase> {};

// Between two good records, a bad one fails, changes nothing of the record
// read into, and the good record after it comes out whole.
TEST_P(TitleBlockMalformedRecord, FailsAndLeaksNoFieldIntoAnotherRecord) {
  const TitleBlockRecord before{"B", 1, "SB", "vb"}, after{"A", 2, "SA", "va"};
  MemoryFileSystem files = FileHolding("\"B\",1,\"SB\",\"vb\"\r\n" + GetParam().line + "\r\n\"A\",2,\"SA\",\"va\"\r\n");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  ASSERT_EQ(record, before);
  EXPECT_NE(FailureNumber([&] { reader.ReadRecord(record); }), 0);
  EXPECT_EQ(record, before);
  if (GetParam().takes_the_rest) {
    EXPECT_TRUE(reader.AtEnd());
    return;
  }
  ASSERT_FALSE(reader.AtEnd());
  reader.ReadRecord(record);
  EXPECT_EQ(record, after);
  EXPECT_TRUE(reader.AtEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockMalformedRecord,
    testing::Values(MalformedCase{"blank before a comma", "\"X\" ,9,\"SX\",\"vx\""},
                    MalformedCase{"blank after a comma", "\"X\", 9,\"SX\",\"vx\""},
                    MalformedCase{"blank before the line", " \"X\",9,\"SX\",\"vx\""},
                    MalformedCase{"blank at the line end", "\"X\",9,\"SX\",\"vx\" "},
                    MalformedCase{"type not a number", "\"X\",nine,\"SX\",\"vx\""},
                    MalformedCase{"type with a blank", "\"X\",9 ,\"SX\",\"vx\""},
                    MalformedCase{"type quoted with a blank", "\"X\",\" 9\",\"SX\",\"vx\""},
                    MalformedCase{"type empty", "\"X\",,\"SX\",\"vx\""},
                    MalformedCase{"type quoted empty", "\"X\",\"\",\"SX\",\"vx\""},
                    MalformedCase{"type a sign alone", "\"X\",-,\"SX\",\"vx\""},
                    MalformedCase{"type with two signs", "\"X\",+-9,\"SX\",\"vx\""},
                    MalformedCase{"type too large", "\"X\",2147483648,\"SX\",\"vx\""},
                    MalformedCase{"type too small", "\"X\",-2147483649,\"SX\",\"vx\""},
                    MalformedCase{"type far too large", "\"X\",99999999999999999999,\"SX\",\"vx\""},
                    MalformedCase{"three fields", "\"X\",9,\"SX\""},
                    MalformedCase{"five fields", "\"X\",9,\"SX\",\"vx\",\"more\""},
                    MalformedCase{"a fifth field after an empty one", "X,9,SX,vx,,more"},
                    MalformedCase{"a blank fifth field", "X,9,SX,vx, "},
                    MalformedCase{"a quote never closed in a fifth field", "X,9,SX,vx,\"more", true},
                    MalformedCase{"one field", "\"X\""},
                    MalformedCase{"a quote inside an unquoted field", "X\"Y,9,\"SX\",\"vx\""},
                    MalformedCase{"a quote at the end of an unquoted field", "X,9,SX,vx\""},
                    MalformedCase{"character after a closing quote", "\"X\"Y,9,\"SX\",\"vx\""},
                    MalformedCase{"a quote too few", "\"X,9,\"SX\",\"vx\""},
                    MalformedCase{"a semicolon where the file has commas", "X;9;SX;vx"},
                    MalformedCase{"a quote that never closes", "\"X\",9,\"SX\",\"vx", true}),
    CaseName<MalformedCase>);

// `text` (UTF-8) as UTF-16 behind its byte order mark.
std::string Utf16(std::string_view text, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  const auto unit = [&](char32_t value) {
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  };
  for (std::size_t at = 0; at < text.size();) {
    const char32_t character = NextUtf8Character(text, at).value();
    if (character < 0x10000) {
      unit(character);
    } else {
      unit(0xD800 + ((character - 0x10000) >> 10));
      unit(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
  }
  return bytes;
}

struct FileCase {
  const char* what;
  std::string file;
  std::vector<TitleBlockRecord> records;  // after the header
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockReadFile : public testing::TestWithParam<FileCase> {};

TEST_P(TitleBlockReadFile, GivesItsRecordsAndCountsThemAlone) {
  MemoryFileSystem files = FileHolding(GetParam().file);
  std::vector<int> unreadable;
  EXPECT_EQ(CountRecords(files, &unreadable), static_cast<int>(GetParam().records.size()));
  EXPECT_EQ(unreadable, std::vector<int>{});
  EXPECT_EQ(ReadBack(files, kPath), GetParam().records);
}

const std::string kUnquotedHeader = "TextboxID,Type,Sheetname,Value";
const TitleBlockRecord kT1{"T1", TypeTextBox, "Blatt 1", "neu"};
const std::string kT1Line = R"("T1",2004510816,"Blatt 1","neu")";
const TitleBlockRecord kHardened{"T1", 1, "S", "geh\xC3\xA4rtet"};

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockReadFile,
    testing::Values(
        FileCase{"unquoted fields and header", kUnquotedHeader + "\r\nT1,2004510816,Blatt 1,neu\r\n", {kT1}},
        FileCase{"without a header: the first line a record", kT1Line + "\r\n" + kT1Line + "\r\n", {kT1, kT1}},
        FileCase{
            "without a header: a first record of each type code, behind a blank line",
            "\r\nS1,384307874,S,v\nQ1,\"77832960\",S,a@@b@@c\nT1,+2004510816,S,w\n",
            {{"S1", TypeSingleText, "S", "v"}, {"Q1", TypeTripleText, "S", "a@@b@@c"}, {"T1", TypeTextBox, "S", "w"}}},
        FileCase{"without a header: semicolons, which the first record shows",
                 "T1;2004510816;Blatt 1;neu, alt\r\n",
                 {{"T1", TypeTextBox, "Blatt 1", "neu, alt"}}},
        FileCase{"without a header: one record alone", kT1Line, {kT1}},
        FileCase{"a header of the user's own column names", "ID,Art,Blatt,Wert\r\n" + kT1Line, {kT1}},
        FileCase{"a header whose second column is a number of no type code", "a,1,b,c\r\n" + kT1Line, {kT1}},
        FileCase{"a header that is the first record of another program", "X,-2004510816,S,v\r\n" + kT1Line, {kT1}},
        FileCase{"empty unquoted fields are empty texts", kUnquotedHeader + "\r\n,1,,\r\n", {{"", 1, "", ""}}},
        FileCase{
            "unquoted fields as they stand", kUnquotedHeader + "\r\n a b ,1, S ,v \r\n", {{" a b ", 1, " S ", "v "}}},
        FileCase{"quoted and unquoted fields mixed",
                 kUnquotedHeader + "\r\nT1,\"1\",\"a,\"\"b\"\"\",\r\n",
                 {{"T1", 1, "a,\"b\"", ""}}},
        FileCase{"line feeds", kUnquotedHeader + "\n" + kT1Line + "\n" + kT1Line + "\n", {kT1, kT1}},
        FileCase{"carriage returns", kUnquotedHeader + "\r" + kT1Line + "\r" + kT1Line + "\r", {kT1, kT1}},
        FileCase{
            "line ends mixed", kUnquotedHeader + "\r" + kT1Line + "\n" + kT1Line + "\r\n" + kT1Line, {kT1, kT1, kT1}},
        FileCase{"blank lines wherever they stand",
                 "\r\n \r\n" + kUnquotedHeader + "\r\n\r\n \t \n" + kT1Line + "\r\r\n" + kT1Line + "\r\n  \r\n\t",
                 {kT1, kT1}},
        FileCase{"line breaks and blank lines inside quotes stay",
                 kHeader + std::string{"\"T1\",1,\"S\",\"a\r\n\r\n  \nb\r\"\n"},
                 {{"T1", 1, "S", "a\r\n\r\n  \nb\r"}}},
        FileCase{"UTF-8 without a byte order mark",
                 kHeader + std::string{"\"T1\",1,\"S\",\"geh\xC3\xA4rtet\"\r\n"},
                 {kHardened}},
        FileCase{"the code page where the bytes are not UTF-8",
                 kHeader + std::string{"\"T1\",1,\"S\",\"geh\xE4rtet\"\r\n"},
                 {kHardened}},
        FileCase{"UTF-8 after a byte order mark",
                 kByteOrderMark + kUnquotedHeader + "\nT1,1,S,geh\xC3\xA4rtet\n",
                 {kHardened}},
        FileCase{
            "UTF-16 little endian, tab separated",
            Utf16("TextboxID\tType\tSheetname\tValue\r\nT1\t1\tS\tgeh\xC3\xA4rtet, \xE2\x8C\x80 \xF0\x9F\x98\x80\r\n"),
            {{"T1", 1, "S", "geh\xC3\xA4rtet, \xE2\x8C\x80 \xF0\x9F\x98\x80"}}},
        FileCase{"UTF-16 big endian",
                 Utf16(kHeader + std::string{"\"T1\",1,\"S\",\"geh\xC3\xA4rtet\"\r\n"}, true),
                 {kHardened}},
        FileCase{"semicolons after an unquoted header",
                 "TextboxID;Type;Sheetname;Value\r\nT1;1;S;a, b\r\n",
                 {{"T1", 1, "S", "a, b"}}},
        FileCase{"semicolons after a quoted header",
                 "\"TextboxID\";\"Type\";\"Sheetname\";\"Value\"\r\n\"T1\";1;\"S\";\"x;y\"\r\n",
                 {{"T1", 1, "S", "x;y"}}},
        FileCase{"semicolons after a header partly quoted",
                 "TextboxID;\"Type\";Sheetname;\"Value\"\nT1;1;S;v",
                 {{"T1", 1, "S", "v"}}},
        FileCase{"tabs after a header behind blank lines",
                 "\r\n  \r\nTextboxID\tType\tSheetname\tValue\nT1\t1\tS\ta;b,c",
                 {{"T1", 1, "S", "a;b,c"}}},
        FileCase{"commas after a header of other texts",
                 "TextboxID;Typ;Sheetname;Value,x,y,z\r\nT;1,1,S,v",
                 {{"T;1", 1, "S", "v"}}},
        FileCase{"empty fields after the fourth passed over, header too",
                 "TextboxID;Type;Sheetname;Value;\r\nT1;1;S;v;\r\nT2;1;S;w;;\"\"\r\nT3;1;S;x",
                 {{"T1", 1, "S", "v"}, {"T2", 1, "S", "w"}, {"T3", 1, "S", "x"}}},
        FileCase{"lines of semicolons and blanks alone passed over, before the header too",
                 ";;;\r\nTextboxID;Type;Sheetname;Value\r\n;;;\r\nT1;1;S;v\r\n ; ;;;;\r\n;;;\r\n;",
                 {{"T1", 1, "S", "v"}}},
        FileCase{"lines of commas and blanks alone passed over",
                 kUnquotedHeader + "\r\n,,,\r\n" + kT1Line + "\r\n, ,\t,\n,,,,",
                 {kT1}},
        FileCase{"semicolons after a header with a fifth column of its own",
                 "TextboxID;Type;Sheetname;Value;More,x,y,z\r\nT;1;S;v;a,b",
                 {{"T", 1, "S", "v"}}}),
    CaseName<FileCase>);

// Any first line that is not a record of one of the three type codes is the
// header, whatever its fields; the columns after the fourth that it names
// are the user's own, and the separator comes from the first record where
// the header does not tell it.
INSTANTIATE_TEST_SUITE_P(
    Header, TitleBlockReadFile,
    testing::Values(FileCase{"a title line of one field", "Schriftfeld Welle 40x120\r\n" + kT1Line + "\r\n", {kT1}},
                    FileCase{"a title line of one quoted field with commas", "\"Welle, 40x120\"\r\n" + kT1Line, {kT1}},
                    FileCase{"a title line with a quote inside a field", "Welle \"A\" 40\r\n" + kT1Line, {kT1}},
                    FileCase{"a header of three fields", "\"TextboxID\",\"Type\",\"Sheetname\"\r\n" + kT1Line, {kT1}},
                    FileCase{"a header of three fields alone", "\"TextboxID\",\"Type\",\"Sheetname\"\r\n", {}},
                    FileCase{"a fifth column Bemerkung with content",
                             kUnquotedHeader + ",Bemerkung\r\n" + kT1Line +
                                 ",\"gepr\xC3\xBC"
                                 "ft, ok\"\r\n" +
                                 kT1Line + ",\r\n" + kT1Line,
                             {kT1, kT1, kT1}},
                    FileCase{"columns of the user's own, the last with content only in the header",
                             "TextboxID;Type;Sheetname;Value;Bemerkung;;Datum\r\nT1;2004510816;Blatt 1;neu;x;;1.3.\r\n",
                             {kT1}},
                    FileCase{"semicolons after column names of the user's own, from the first record",
                             "ID;Art;Blatt;Wert\r\nT1;2004510816;Blatt 1;neu\r\nT2;1;S;a, b\r\n",
                             {kT1, {"T2", 1, "S", "a, b"}}},
                    FileCase{"tabs after a title line, from the first record behind blank lines",
                             "Schriftfeld\r\n\r\n\t\t\t\r\nT1\t2004510816\tBlatt 1\tneu\r\n",
                             {kT1}},
                    FileCase{"semicolons after a title line of one field with a fifth column",
                             "Rahmen\r\nT1;2004510816;Blatt 1;neu\r\n",
                             {kT1}},
                    FileCase{"a quoted header text over two lines, the second like a record of semicolons",
                             "\"Titel\",1,\"x\nT1;2004510816;B;x\"\r\n" + kT1Line + "\r\n",
                             {kT1}},
                    FileCase{"commas where neither the header nor the first record tells",
                             "ID;Art;Blatt;Wert\r\nT;1,1,S,v\r\n",
                             {{"T;1", 1, "S", "v"}}}),
    CaseName<FileCase>);

struct WorkbookCase {
  const char* what;
  std::string bytes;
  Workbook workbook;
};

void PrintTo(const WorkbookCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockWorkbookFile : public testing::TestWithParam<WorkbookCase> {};

// A workbook at the path is refused as one, with nothing read from it; a
// text file that merely begins like one is read as text.
TEST_P(TitleBlockWorkbookFile, IsNamedByItsFirstBytes) {
  const WorkbookCase& c = GetParam();
  EXPECT_EQ(WorkbookOf(c.bytes), c.workbook);
  MemoryFileSystem files = FileHolding(c.bytes);
  TitleBlockReader reader(files);
  if (c.workbook == Workbook::None) {
    reader.Open(kPath);
    EXPECT_EQ(reader.OpenedWorkbook(), Workbook::None);
    return;
  }
  EXPECT_EQ(FailureNumber([&] { reader.Open(kPath); }), errors::kInvalidFileFormat);
  EXPECT_EQ(reader.OpenedWorkbook(), c.workbook);
  EXPECT_EQ(FailureNumber([&] { reader.AtEnd(); }), errors::kBadFileMode) << "nothing of it is read";
}

const std::string kCompoundFile = std::string{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"} + std::string(504, '\0');
const std::string kZipHead = std::string{"PK\x03\x04\x14\0\0\0\0\0", 10} + std::string(16, '\0');

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockWorkbookFile,
    testing::Values(
        WorkbookCase{"an Excel 97-2003 workbook", kCompoundFile, Workbook::Excel97},
        WorkbookCase{"an Office Open XML workbook", kZipHead + std::string{"\x13\0\0\0[Content_Types].xml", 23},
                     Workbook::OfficeOpenXml},
        WorkbookCase{"an OpenDocument spreadsheet", kZipHead + "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
                     Workbook::OpenDocument},
        WorkbookCase{"an HTML table", "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<HTML><BODY><TABLE>",
                     Workbook::Html},
        WorkbookCase{"Excel's web page", "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\">", Workbook::Html},
        WorkbookCase{"a bare table behind a byte order mark and blank lines",
                     std::string{kByteOrderMark} + "\r\n  <table><tr><td>T1</td></tr></table>", Workbook::Html},
        WorkbookCase{"HTML in UTF-16", Utf16("<html><body><table>"), Workbook::Html},
        WorkbookCase{"XHTML", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">", Workbook::Html},
        WorkbookCase{"our own file", std::string{kHeader} + kT1Line, Workbook::None},
        WorkbookCase{"a record whose ID begins with a tag", "\"<table>\",1,\"S\",\"v\"\r\n", Workbook::None},
        WorkbookCase{"a file of zero bytes", "", Workbook::None}),
    CaseName<WorkbookCase>);

// A file that holds NUL bytes is no text in the code page nor in UTF-8: it
// is refused as no text, unless UTF-16 of one byte order reads it as text
// without a byte order mark, and is then read so.
struct NulCase {
  const char* what;
  std::string bytes;
  std::optional<std::vector<TitleBlockRecord>> records;  // nothing: no text
};

void PrintTo(const NulCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockFileWithNulBytes : public testing::TestWithParam<NulCase> {};

TEST_P(TitleBlockFileWithNulBytes, IsRefusedAsNoTextUnlessUtf16ReadsIt) {
  const NulCase& c = GetParam();
  MemoryFileSystem files = FileHolding(c.bytes);
  TitleBlockReader reader(files);
  if (c.records) {
    EXPECT_EQ(ReadBack(files, kPath), *c.records);
    reader.Open(kPath);
    EXPECT_FALSE(reader.OpenedNoText());
    return;
  }
  EXPECT_EQ(FailureNumber([&] { reader.Open(kPath); }), errors::kInvalidFileFormat);
  EXPECT_TRUE(reader.OpenedNoText());
  EXPECT_EQ(reader.OpenedWorkbook(), Workbook::None);
  EXPECT_EQ(FailureNumber([&] { reader.AtEnd(); }), errors::kBadFileMode) << "nothing of it is read";
  files.files[kPath] = std::string{kHeader} + kT1Line;
  reader.Open(kPath);
  EXPECT_FALSE(reader.OpenedNoText());
}

std::string WithoutMark(const std::string& utf16) { return utf16.substr(2); }

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockFileWithNulBytes,
    testing::Values(
        NulCase{"NUL bytes alone", std::string(4096, '\0'), std::nullopt},
        NulCase{"one NUL byte", std::string(1, '\0'), std::nullopt},
        NulCase{"a record with a NUL byte in its value",
                std::string{kHeader} + std::string{"\"T1\",1,\"S\",\"a\0b\"\r\n", 17}, std::nullopt},
        NulCase{"a file cut off in the middle of a copy: text, then NUL bytes",
                std::string{kHeader} + kT1Line + "\r\n" + std::string(1000, '\0'), std::nullopt},
        NulCase{"an odd number of bytes", std::string{"T\0\r\0\n", 5}, std::nullopt},
        NulCase{"UTF-16 little endian without its mark",
                WithoutMark(Utf16(std::string{kHeader} + "\"T1\",1,\"S\",\"geh\xC3\xA4rtet \xF0\xA0\xAE\xB7\"\r\n")),
                std::vector<TitleBlockRecord>{{"T1", 1, "S", "geh\xC3\xA4rtet \xF0\xA0\xAE\xB7"}}},
        NulCase{"UTF-16 big endian without its mark",
                WithoutMark(Utf16(std::string{kHeader} + "\"T1\",1,\"S\",\"Ma\xC3\x9F\"\r\n", true)),
                std::vector<TitleBlockRecord>{{"T1", 1, "S", "Ma\xC3\x9F"}}},
        NulCase{"UTF-8 behind its byte order mark with a NUL byte",
                std::string{"\xEF\xBB\xBF"} + kHeader + std::string{"\"T1\",1,\"S\",\"a\0\"\r\n", 15}, std::nullopt},
        NulCase{"UTF-16 behind its byte order mark with a NUL character",
                Utf16(std::string{kHeader} + "\"T1\",1,\"S\",\"a") + std::string(2, '\0') + Utf16("\"\r\n").substr(2),
                std::nullopt},
        NulCase{"UTF-16 whose text holds a NUL character",
                WithoutMark(Utf16("\"T1\",1,\"S\",\"a")) + std::string(2, '\0'), std::nullopt}),
    CaseName<NulCase>);

TEST(TitleBlockReader, HandsOverTheTextItReadOnClosing) {
  MemoryFileSystem files = FileHolding(std::string{kByteOrderMark} + kHeader + kT1Line);
  TitleBlockReader reader(files);
  reader.Open(kPath);
  EXPECT_EQ(reader.CloseTakingText(), std::string{kHeader} + kT1Line);
  EXPECT_EQ(FailureNumber([&] { reader.AtEnd(); }), errors::kBadFileMode);
  EXPECT_EQ(reader.OpenedText(), "");
}

// The layout is judged on the first bytes of each field: a long field
// around them changes nothing of how the file is read.
TEST(TitleBlockReader, ReadsAFileWithFieldsFarLongerThanTheLayoutLooksAt) {
  const std::string long_text(100000, 'x');
  MemoryFileSystem files = FileHolding("\"" + long_text + R"(";"Type";"Sheetname";"Value";")" + long_text +
                                       "\"\r\nT1;2004510816;B;" + long_text + ";" + long_text + "\r\n");
  EXPECT_EQ(ReadBack(files, kPath), (std::vector<TitleBlockRecord>{{"T1", TypeTextBox, "B", long_text}}));
}

struct FaultCase {
  const char* what;
  std::string file;
  std::vector<int> unreadable_lines;
  int count;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class TitleBlockUnreadableRecord : public testing::TestWithParam<FaultCase> {};

TEST_P(TitleBlockUnreadableRecord, IsFoundAtTheLineWhereItBegins) {
  MemoryFileSystem files = FileHolding(GetParam().file);
  std::vector<int> unreadable;
  EXPECT_EQ(CountRecords(files, &unreadable), GetParam().count);
  EXPECT_EQ(unreadable, GetParam().unreadable_lines);
}

const std::string kGood = kT1Line + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, TitleBlockUnreadableRecord,
    testing::Values(
        FaultCase{"bytes after a UTF-8 byte order mark that are not UTF-8",
                  kByteOrderMark + (kHeader + kGood) + "\"T1\",1,\"S\",\"geh\xE4rtet\"\r\n" + kGood,
                  {3},
                  3},
        FaultCase{
            "a lone surrogate in UTF-16",
            Utf16(kHeader + kGood) + Utf16("\"X\",1,\"\",\"\"\r\n").substr(2).replace(2, 2, std::string("\x00\xD8", 2)),
            {3},
            2},
        FaultCase{"an odd last byte in UTF-16", Utf16(kHeader + kGood) + "x", {3}, 2},
        FaultCase{"a record with content in a column the header does not name",
                  "TextboxID;Type;Sheetname;Value;Bemerkung\r\nT1;1;S;v;ok\r\nT1;1;S;v;ok;more\r\nT1;1;S;v\r\n",
                  {3},
                  3},
        FaultCase{"a first line that is a record with a fifth field", kT1Line + ",more\r\n" + kGood, {1}, 2},
        FaultCase{"a header whose quote is never closed", "\"TextboxID,Type,Sheetname,Value\r\nT1,1,S,v\r\n", {1}, 0},
        FaultCase{"lines of a quoted text before it counted",
                  kHeader + std::string{"\"T1\",1,\"S\",\"a\r\nb\nc\rd\"\r\n\r\n\"T2\",x,\"S\",\"v\"\r\n"} + kGood,
                  {7},
                  3},
        FaultCase{
            "carriage returns counted", kUnquotedHeader + "\r" + "T1,1,S,v\r" + "T2,1,S\r" + "T3,1,S,v\r", {3}, 3},
        FaultCase{
            "two records that cannot be read", std::string{kHeader} + "X\r\n" + kGood + "Y,1,S,v,w\r\n", {2, 4}, 3},
        FaultCase{"lines of semicolons alone counted", "TextboxID;Type;Sheetname;Value\r\n;;;\r\nT1;x;S;v\r\n", {3}, 1},
        FaultCase{"semicolons alone where the file has commas", kUnquotedHeader + "\r\n;;;\r\n" + kGood, {2}, 2},
        FaultCase{"commas where a semicolon header set the separator",
                  "TextboxID;Type;Sheetname;Value\r\nT1,1,S,v\r\nT1;1;S;v\r\n",
                  {2},
                  2}),
    CaseName<FaultCase>);

TEST(TitleBlockReader, TextAfterTheLastRecordFailsAndEndsTheFile) {
  MemoryFileSystem files = FileHolding("\"B\",1,\"SB\",\"vb\"\r\nrest");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), errors::kBadRecord);
  EXPECT_TRUE(reader.AtEnd());
}

// A file without a byte order mark, as an editor or spreadsheet saves it
// in code page 1252 or in UTF-8: the texts come back as they were written,
// whichever of the two it was saved in. `utf8_by_chance` marks texts whose
// bytes in the code page are well-formed UTF-8 too, so that only the
// judgment of the whole file tells the two readings apart.
struct EncodingCase {
  const char* what;
  std::vector<std::string> texts;  // UTF-8, one record each
  bool utf8_by_chance = false;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.what; }

std::string FileOfTexts(const std::vector<std::string>& texts) {
  std::string file = kHeader;
  for (const std::string& text : texts) file += R"("T1",2004510816,"Blatt 1",")" + text + "\"\r\n";
  return file;
}

std::vector<TitleBlockRecord> RecordsOfTexts(const std::vector<std::string>& texts) {
  std::vector<TitleBlockRecord> records;
  records.reserve(texts.size());
  for (const std::string& text : texts) records.push_back({"T1", TypeTextBox, "Blatt 1", text});
  return records;
}

class TitleBlockFileWithoutMark : public testing::TestWithParam<EncodingCase> {};

TEST_P(TitleBlockFileWithoutMark, GivesTheTextsAsTheyWereWrittenInUtf8AndInTheCodePage) {
  const EncodingCase& c = GetParam();
  const std::string in_utf8 = FileOfTexts(c.texts);
  MemoryFileSystem utf8_files = FileHolding(in_utf8);
  EXPECT_EQ(ReadBack(utf8_files, kPath), RecordsOfTexts(c.texts)) << "saved in UTF-8";
  EXPECT_TRUE(ReadsAsUtf8(in_utf8));

  const std::optional<std::string> in_code_page = AnsiFromUtf8(in_utf8);
  if (!in_code_page) return;  // a text beyond the code page: only UTF-8 can hold it
  EXPECT_EQ(IsUtf8(*in_code_page), c.utf8_by_chance) << "the case's bytes in the code page";
  MemoryFileSystem code_page_files = FileHolding(*in_code_page);
  EXPECT_EQ(ReadBack(code_page_files, kPath), RecordsOfTexts(c.texts)) << "saved in the code page";
  EXPECT_FALSE(ReadsAsUtf8(*in_code_page));
}

const std::vector<EncodingCase> kEncodingCases = {
    {"Ä and an en dash, a Baltic Ė as UTF-8", {"Ä–Nr. 3"}, true},
    {"Ä and an em dash, a Baltic ė as UTF-8", {"Ä—Index B"}, true},
    {"É and a no-break space before the colon, an IPA letter as UTF-8", {"APPROUVÉ\u00A0:"}, true},
    {"ä and two euro signs, a rare Chinese character as UTF-8", {"ä€€"}, true},
    {"ß², NKo as UTF-8", {"Maß²"}, true},
    {"ß³", {"Maß³ m"}, true},
    {"Ø±, an Arabic letter alone as UTF-8", {"Ø±0,1"}, true},
    {"ß…, NKo as UTF-8", {"Fuß…"}, true},
    {"ß–", {"Straß–Gasse"}, true},
    {"Ü±, Syriac as UTF-8", {"GRÜ±"}, true},
    {"×–, a Hebrew letter alone as UTF-8", {"3×–5"}, true},
    {"three such texts in one file", {"Maß², Ø±2 und Fuß…", "Ä–Nr. 3", "APPROUVÉ\u00A0:"}, true},
    {"Â™, a control character as UTF-8", {"Â™"}, true},
    {"Ì€, a combining mark after no letter as UTF-8", {"Ì€"}, true},
    {"⌀ and ö", {"Größe ⌀40"}},
    {"ß², µ", {"Maß² und 5 µm"}},
    {"Ø± and ß… as the code page lacks them", {"Ø±0,1 ⌀", "Fuß… ⌀"}},
    {"Greek letters as symbols", {"α = 30°, Δl, Ω"}},
    {"Cyrillic", {"Чертёж № 5"}},
    {"Chinese and Japanese", {"図面番号", "Maßstab 縮尺 1:2"}},
    {"Hebrew, its letters side by side", {"גיליון 2"}},
    {"Arabic, so too", {"ورقة1"}},
    {"a Hebrew letter alone beside umlauts", {"Gebäude Süd", "גיליון א", "Gebäude Nord"}},
    {"an Arabic letter alone beside umlauts", {"Gebäude", "مبنى ب"}},
    {"a combining mark after its letter", {"Ma\u0308ngel"}},
    {"German", {"Änderung Maßstab 1:2, Oberfläche Ra 3,2 µm", "Geprüft: Müller, 12.03.2024", "Gewicht ≈ 4,5 kg"}},
    {"German in the code page alone",
     {"Änderungsindex „B“ – Bohrung Ø 8 H7", "Werkstoff: 1.4301 (X5CrNi18-10), Härte 58±2 HRC"}},
    {"French",
     {"Échelle 1:2 – Matière\u00A0: acier", "Dessiné par\u00A0: Hélène Lefèvre", "Tolérance générale ISO 2768-m",
      "« Vérifié » à 100 %"}},
    {"Polish", {"Łódź, Śruba M8×20, Wałek ⌀40", "Zatwierdził: Żaneta Wójcik"}},
    {"Czech", {"Český Krumlov, Šroub M8×20", "Schválil: Jiří Dvořák, Měřítko 1:5", "Hřídel ⌀40 – Povrch Ra 0,8"}},
    {"Czech in the code page alone", {"Šroub M8×20, Žlutý"}},
    {"a Chinese character of Extension B beside another", {"𠮷田 H."}},
    {"a Chinese character of Extension B alone among Latin letters", {"Fischwerk 𩸽 Hakodate"}},
    {"Extension B beside umlauts in another record", {"Gebäude Süd", "𠮷野家 Köln"}},
    {"emoji", {"Prüfung ✓ 🙂", "Abnahme 👍"}},
    {"ó and three ellipses, a character of no block as UTF-8", {"Informació………"}, true},
    {"ò and three ellipses, so too", {"Però………"}, true},
};

INSTANTIATE_TEST_SUITE_P(Table, TitleBlockFileWithoutMark, testing::ValuesIn(kEncodingCases), CaseName<EncodingCase>);

// Random texts of the characters that matter to the syntax, the triple
// separator and the code page, written and read back.
class RandomRecords {
 public:
  // `code_page_only`: texts of characters that code page 1252 holds.
  explicit RandomRecords(unsigned seed, bool code_page_only = false)
      : random_(seed), pieces_(std::begin(kCodePagePieces), std::end(kCodePagePieces)) {
    if (!code_page_only)
      pieces_.insert(pieces_.end(), std::begin(kPiecesBeyondCodePage), std::end(kPiecesBeyondCodePage));
  }

  std::string Text() {
    std::string text;
    for (int n = Below(6); n > 0; --n) text += pieces_[Below(pieces_.size())];
    return text;
  }

  // Plain and triple values alike; a triple value the encoding refuses is
  // left out, as the export leaves its item out.
  std::vector<TitleBlockRecord> Records() {
    std::vector<TitleBlockRecord> records;
    for (int n = Below(8); n > 0; --n) {
      TitleBlockRecord record{Text(), Type(), Text(), Text()};
      if (Below(2) == 0) {
        record.type = TypeTripleText;
        const std::string first = Text(), second = Text(), third = Text();
        try {
          record.value = EncodeTripleValue(first, second, third);
        } catch (const Failure&) {
          continue;
        }
        std::string a, b, c;
        EXPECT_TRUE(DecodeTripleValue(record.value, a, b, c));
        EXPECT_EQ(std::vector<std::string>({a, b, c}), std::vector<std::string>({first, second, third}));
      }
      records.push_back(std::move(record));
    }
    return records;
  }

 private:
  int Below(std::size_t n) { return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random_)); }
  std::int32_t Type() {
    static const std::int32_t kTypes[] = {TypeTextBox, TypeSingleText, TypeTripleText, 0, -1, INT32_MAX, INT32_MIN};
    return Below(3) == 0 ? static_cast<std::int32_t>(random_()) : kTypes[Below(std::size(kTypes))];
  }

  // Pieces that code page 1252 holds ("ä", "ß", "€", "Ø", "²", "±", "Ä",
  // "–", "É", a no-break space, "Ã", "¤" among them: "ß²", "Ø±", "Ä–" and
  // "Ã¤" are well-formed UTF-8 there), and those it lacks ("⌀", "Ω", "漢",
  // an emoji, a Hebrew letter).
  static constexpr const char* kCodePagePieces[] = {"a",        "Z",        "0",        " ",        ",",
                                                    "\"",       "\"\"",     "\r",       "\n",       "\r\n",
                                                    "@",        "@@",       "\xC3\xA4", "\xC3\x9F", "\xE2\x82\xAC",
                                                    "\xC3\x98", "\xC2\xB2", "\xC2\xB1", "\xC3\x84", "\xE2\x80\x93",
                                                    "\xC3\x89", "\xC2\xA0", "\xC3\x83", "\xC2\xA4"};
  static constexpr const char* kPiecesBeyondCodePage[] = {"\xE2\x8C\x80", "\xCE\xA9", "\xE6\xBC\xA2",
                                                          "\xF0\x9F\x98\x80", "\xD7\x90"};
  std::mt19937 random_;
  std::vector<const char*> pieces_;
};

// The records as other programs write them: `separator` between the
// fields, a text in quotes always or only where it must be, `line_end` after
// every line, the header included.
std::string Delimited(const std::vector<TitleBlockRecord>& records, char separator, bool quote_all,
                      std::string_view line_end) {
  const std::string needs_quotes = std::string{separator} + "\"\r\n";
  std::string file;
  const auto add_text = [&](const std::string& text) {
    if (!quote_all && text.find_first_of(needs_quotes) == std::string::npos) {
      file += text;
      return;
    }
    file += '"';
    for (const char c : text) {
      if (c == '"') file += '"';
      file += c;
    }
    file += '"';
  };
  const auto add_line = [&](const std::string& id, const std::string& type, const std::string& sheet,
                            const std::string& value, bool type_is_text) {
    add_text(id);
    file += separator;
    if (type_is_text)
      add_text(type);
    else
      file += type;
    file += separator;
    add_text(sheet);
    file += separator;
    add_text(value);
    file += line_end;
  };
  add_line("TextboxID", "Type", "Sheetname", "Value", true);
  for (const TitleBlockRecord& record : records)
    add_line(record.id, std::to_string(record.type), record.sheet_name, record.value, false);
  return file;
}

// In the code page where every text fits it, else in UTF-8 without a mark;
// also in UTF-8 where the reader would take the bytes in the code page as UTF-8.
std::string AnsiWherePossible(const std::string& utf8) {
  const std::optional<std::string> ansi = AnsiFromUtf8(utf8);
  return ansi && !ReadsAsUtf8(*ansi) ? *ansi : utf8;
}

struct WrittenForm {
  const char* what;
  std::function<std::string(const std::vector<TitleBlockRecord>&)> write;
};

TEST(TitleBlockFile, RandomRecordsComeBackAsTheyWereWrittenInEveryForm) {
  const WrittenForm forms[] = {
      {"ours", Written},
      {"minimal quoting, LF, UTF-8 without a mark",
       [](const auto& records) { return Delimited(records, ',', false, "\n"); }},
      {"semicolons, minimal quoting, CR LF, in the code page",
       [](const auto& records) { return AnsiWherePossible(Delimited(records, ';', false, "\r\n")); }},
      {"tabs, minimal quoting, CR LF, UTF-16",
       [](const auto& records) { return Utf16(Delimited(records, '\t', false, "\r\n")); }},
      {"every text quoted, CR LF, UTF-8 without a mark",
       [](const auto& records) { return Delimited(records, ',', true, "\r\n"); }},
  };
  for (const bool code_page_only : {false, true}) {
    RandomRecords random(20240611, code_page_only);
    for (int round = 0; round < 400; ++round) {
      const std::vector<TitleBlockRecord> records = random.Records();
      for (const WrittenForm& form : forms) {
        MemoryFileSystem files = FileHolding(form.write(records));
        const std::string& file = files.files.at(kPath);
        SCOPED_TRACE(std::string{form.what} + ": " + testing::PrintToString(file));
        ASSERT_EQ(CountRecords(files), static_cast<int>(records.size()));
        ASSERT_EQ(ReadBack(files, kPath), records);
      }
    }
  }
}

// The writer keeps the code page exactly where that file would be read back
// as written: every text fits the code page, and the reader does not take
// its bytes for UTF-8. The pieces form texts such as "Ä–", "É" with a
// no-break space and "Ã¤", whose bytes in the code page are UTF-8 too.
TEST(TitleBlockFile, OurFileIsInTheCodePageExactlyWhereThatReadsBackAsWritten) {
  RandomRecords random(20240611);
  int in_code_page = 0, in_utf8_though_all_fit = 0;
  for (int round = 0; round < 2000; ++round) {
    const std::vector<TitleBlockRecord> records = random.Records();
    const std::string file = Written(records);
    const bool in_utf8 = file.starts_with(kByteOrderMark);
    // The same file in the code page, where every text fits it.
    const std::optional<std::string> as_code_page =
        in_utf8 ? AnsiFromUtf8(file.substr(std::string_view{kByteOrderMark}.size())) : file;
    bool reads_back = false;
    if (as_code_page) {
      MemoryFileSystem files = FileHolding(*as_code_page);
      reads_back = ReadBack(files, kPath) == records;
    }
    SCOPED_TRACE(testing::PrintToString(file));
    EXPECT_EQ(in_utf8, !reads_back);
    MemoryFileSystem ours = FileHolding(file);
    EXPECT_EQ(ReadBack(ours, kPath), records);
    if (!in_utf8) ++in_code_page;
    if (in_utf8 && as_code_page) ++in_utf8_though_all_fit;
  }
  EXPECT_GT(in_code_page, 0);
  EXPECT_GT(in_utf8_though_all_fit, 0) << "no text fit the code page and read back as another";
}

}  // namespace

}  // namespace titleblock
