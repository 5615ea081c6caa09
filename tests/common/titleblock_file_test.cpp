#include "common/titleblock_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

#include "common/cad_model.h"
#include "tests/support/fake_platform.h"
#include "tests/support/failure_of.h"

namespace {

constexpr char kPath[] = "C:\\Plans\\Frame.xls";
constexpr char kHeader[] = "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n";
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

// The import's counting pass: -1, then one more for every group of four fields.
int CountRecords(MemoryFileSystem& files) {
  TitleBlockReader reader(files);
  reader.Open(kPath);
  int count = -1;
  std::string scratch;
  while (!reader.AtEnd()) {
    try {
      reader.ReadTextFields(scratch, scratch, scratch, scratch);
    } catch (const Failure&) {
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

class WrittenLine : public testing::TestWithParam<LineCase> {};

TEST_P(WrittenLine, IsExactlyTheRecordsSyntax) {
  EXPECT_EQ(Written({GetParam().record}), kHeader + GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenLine,
    testing::Values(
        LineCase{"empty texts", {"", TypeSingleText, "", ""}, "\"\",384307874,\"\",\"\"\r\n"},
        LineCase{"commas and blanks", {" a, b ", TypeSingleText, "S, 1", " x "},
                 "\" a, b \",384307874,\"S, 1\",\" x \"\r\n"},
        LineCase{"three empty triple texts", {"Q", TypeTripleText, "S", EncodeTripleValue("", "", "")},
                 "\"Q\",77832960,\"S\",\"@@@@\"\r\n"},
        LineCase{"separator in the third triple text",
                 {"Q", TypeTripleText, "S", EncodeTripleValue("A", "B", "C@@D")},
                 "\"Q\",77832960,\"S\",\"A@@B@@C@@D\"\r\n"},
        LineCase{"quotes doubled", {"\"", TypeTextBox, "a\"b", "\"\""},
                 "\"\"\"\",2004510816,\"a\"\"b\",\"\"\"\"\"\"\r\n"},
        LineCase{"line breaks kept", {"T", TypeTextBox, "S", "1\r\n2\n3\r"},
                 "\"T\",2004510816,\"S\",\"1\r\n2\n3\r\"\r\n"},
        LineCase{"a negative type code", {"T", -5, "S", "v"}, "\"T\",-5,\"S\",\"v\"\r\n"},
        LineCase{"umlauts as single bytes", {"\xC3\xA4", TypeTextBox, "\xC3\x9F", "\xE2\x82\xAC"},
                 "\"\xE4\",2004510816,\"\xDF\",\"\x80\"\r\n"}),
    CaseName<LineCase>);

TEST(TitleBlockWriter, GoesOverToUtf8WithByteOrderMarkAtTheFirstTextTheCodePageLacks) {
  const std::string diameter = "\xE2\x8C\x80";  // U+2300
  EXPECT_EQ(Written({{"T\xC3\xA4", TypeTextBox, "S", "1"}, {"D", TypeTextBox, "S", diameter},
                     {"T\xC3\xA4", TypeTextBox, "S", "2"}}),
            kByteOrderMark + std::string{kHeader} + "\"T\xC3\xA4\",2004510816,\"S\",\"1\"\r\n" +
                "\"D\",2004510816,\"S\",\"" + diameter + "\"\r\n" +
                "\"T\xC3\xA4\",2004510816,\"S\",\"2\"\r\n");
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
  EXPECT_EQ(FailureNumber([&] { writer.WriteRecord({"A", TypeTextBox, "S", "a"}); }), error::kFileWriteFailed);
  EXPECT_EQ(FailureNumber([&] { writer.WriteRecord({"B", TypeTextBox, "S", "b"}); }), error::kFileWriteFailed);
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), error::kFileWriteFailed);
  EXPECT_EQ(files.files.at(kPath), "old");
  EXPECT_TRUE(files.temporaries.empty());
}

TEST(TitleBlockWriter, FailsWhenNotOpenOrWhenTheFileCannotBeCreatedOrPutInPlace) {
  MemoryFileSystem files;
  TitleBlockWriter writer(files);
  EXPECT_EQ(FailureNumber([&] { writer.WriteHeader(); }), error::kBadFileMode);
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), error::kBadFileMode);

  files.fail_create = true;
  EXPECT_NE(FailureNumber([&] { writer.Open(kPath); }), 0);
  EXPECT_EQ(FailureNumber([&] { writer.WriteHeader(); }), error::kBadFileMode);

  files.fail_create = false;
  files.fail_commit = true;
  writer.Open(kPath);
  writer.WriteHeader();
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), error::kFileWriteFailed);
  EXPECT_FALSE(files.files.contains(kPath));
  EXPECT_EQ(FailureNumber([&] { writer.Close(); }), error::kBadFileMode);
}

TEST(TripleValue, RefusesFirstAndSecondTextsItCouldNotGiveBack) {
  for (const auto& [first, second] : std::vector<std::pair<std::string, std::string>>{
           {"A@@", "B"}, {"A", "@@B"}, {"A@", "B"}, {"A", "B@"}, {"@@", ""}})
    EXPECT_EQ(FailureNumber([&] { EncodeTripleValue(first, second, "C"); }), error::kInvalidCall)
        << first << " / " << second;
  EXPECT_EQ(EncodeTripleValue("@A", "@B", "@@C@"), "@A@@@B@@@@C@");
}

TEST(TripleValue, DecodesAtTheFirstTwoSeparators) {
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
  MemoryFileSystem three = FileHolding(Written(
      {{"A", TypeTextBox, "S", "x\r\ny"}, {"B", TypeSingleText, "S", ","}, {"C", TypeTripleText, "S", "\""}}));
  EXPECT_EQ(CountRecords(three), 3);
}

TEST(TitleBlockReader, ReadsTheHeaderAndRecordsBack) {
  MemoryFileSystem files = FileHolding(std::string{kHeader} +
                                       "\"T1\",2004510816,\"Blatt 1\",\"a, \"\"b\"\"\r\nc\nd\r\"\r\n" +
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

TEST(TitleBlockReader, TakesAFileInUtf8WhenItBeginsWithAByteOrderMark) {
  MemoryFileSystem files = FileHolding(std::string{kByteOrderMark} + kHeader +
                                       "\"\xE2\x8C\x80\",1,\"\xC3\xA4\",\"\xCE\xA9\"\r\n");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  std::string scratch;
  reader.ReadTextFields(scratch, scratch, scratch, scratch);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(record, (TitleBlockRecord{"\xE2\x8C\x80", 1, "\xC3\xA4", "\xCE\xA9"}));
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

TEST(TitleBlockReader, ReadsTheTypeFieldAsANumberOnlyForARecord) {
  MemoryFileSystem files = FileHolding("\"A\",\"1\",\"S\",\"a\"\r\n\"B\",2147483648,\"S\",\"b\"\r\n");
  EXPECT_EQ(CountRecords(files), 1);
  std::string scratch;
  TitleBlockReader reader(files);
  reader.Open(kPath);
  reader.ReadTextFields(scratch, scratch, scratch, scratch);
  std::string type;
  reader.ReadTextFields(scratch, type, scratch, scratch);
  EXPECT_EQ(type, "2147483648");

  reader.Open(kPath);
  TitleBlockRecord record;
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), error::kBadRecord);
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), error::kOverflow);
  EXPECT_EQ(record, TitleBlockRecord{});
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TitleBlockReader, FailsWhenNotOpenOrPastTheEnd) {
  MemoryFileSystem files;
  TitleBlockReader reader(files);
  EXPECT_EQ(FailureNumber([&] { reader.Open(kPath); }), error::kFileNotFound);
  EXPECT_EQ(FailureNumber([&] { reader.AtEnd(); }), error::kBadFileMode);
  EXPECT_EQ(FailureNumber([&] { reader.Close(); }), error::kBadFileMode);
  files.files[kPath] = "";
  reader.Open(kPath);
  std::string scratch;
  EXPECT_EQ(FailureNumber([&] { reader.ReadTextFields(scratch, scratch, scratch, scratch); }), error::kBadRecord);
  reader.Close();
  TitleBlockRecord record;
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), error::kBadFileMode);
}

struct MalformedCase {
  const char* what;
  std::string line;
  bool takes_the_rest = false;  // nothing after it can be told from the text
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.what; }

class MalformedRecord : public testing::TestWithParam<MalformedCase> {};

// Between two good records, a bad one fails, changes nothing of the record
// read into, and the good record after it comes out whole.
TEST_P(MalformedRecord, FailsAndLeaksNoFieldIntoAnotherRecord) {
  const TitleBlockRecord before{"B", 1, "SB", "vb"}, after{"A", 2, "SA", "va"};
  MemoryFileSystem files = FileHolding("\"B\",1,\"SB\",\"vb\"\r\n" + GetParam().line +
                                       "\r\n\"A\",2,\"SA\",\"va\"\r\n");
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
    Table, MalformedRecord,
    testing::Values(MalformedCase{"blank before a comma", "\"X\" ,9,\"SX\",\"vx\""},
                    MalformedCase{"blank after a comma", "\"X\", 9,\"SX\",\"vx\""},
                    MalformedCase{"blank before the line", " \"X\",9,\"SX\",\"vx\""},
                    MalformedCase{"blank at the line end", "\"X\",9,\"SX\",\"vx\" "},
                    MalformedCase{"type not a number", "\"X\",nine,\"SX\",\"vx\""},
                    MalformedCase{"type with a blank", "\"X\",9 ,\"SX\",\"vx\""},
                    MalformedCase{"type empty", "\"X\",,\"SX\",\"vx\""},
                    MalformedCase{"type quoted", "\"X\",\"9\",\"SX\",\"vx\""},
                    MalformedCase{"type too large", "\"X\",2147483648,\"SX\",\"vx\""},
                    MalformedCase{"type far too large", "\"X\",99999999999999999999,\"SX\",\"vx\""},
                    MalformedCase{"three fields", "\"X\",9,\"SX\""},
                    MalformedCase{"five fields", "\"X\",9,\"SX\",\"vx\",\"more\""},
                    MalformedCase{"one field", "\"X\""},
                    MalformedCase{"blank line", ""},
                    MalformedCase{"text field unquoted", "X,9,\"SX\",\"vx\""},
                    MalformedCase{"character after a closing quote", "\"X\"Y,9,\"SX\",\"vx\""},
                    MalformedCase{"a quote too few", "\"X,9,\"SX\",\"vx\""},
                    MalformedCase{"lone carriage return as line end", "\"X\",9,\"SX\",\"vx\"\rZ"},
                    MalformedCase{"a quote that never closes", "\"X\",9,\"SX\",\"vx", true}),
    CaseName<MalformedCase>);

TEST(TitleBlockReader, TextAfterTheLastRecordFailsAndEndsTheFile) {
  MemoryFileSystem files = FileHolding("\"B\",1,\"SB\",\"vb\"\r\nrest");
  TitleBlockReader reader(files);
  reader.Open(kPath);
  TitleBlockRecord record;
  reader.ReadRecord(record);
  EXPECT_EQ(FailureNumber([&] { reader.ReadRecord(record); }), error::kBadRecord);
  EXPECT_TRUE(reader.AtEnd());
}

// Random texts of the characters that matter to the syntax, the triple
// separator and the code page, written and read back.
class RandomRecords {
 public:
  explicit RandomRecords(unsigned seed) : random_(seed) {}

  std::string Text() {
    static const char* const kPieces[] = {
        "a", "Z", "0", " ", ",", "\"", "\"\"", "\r", "\n", "\r\n", "@", "@@", "\xC3\xA4", "\xC3\x9F",
        "\xE2\x82\xAC", "\xE2\x8C\x80", "\xCE\xA9", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80"};
    std::string text;
    for (int n = Below(6); n > 0; --n) text += kPieces[Below(std::size(kPieces))];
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

  std::mt19937 random_;
};

TEST(TitleBlockFile, RandomRecordsComeBackAsTheyWereWritten) {
  RandomRecords random(20240611);
  for (int round = 0; round < 400; ++round) {
    const std::vector<TitleBlockRecord> records = random.Records();
    MemoryFileSystem files = FileHolding(Written(records));
    SCOPED_TRACE(testing::PrintToString(files.files.at(kPath)));

    bool all_fit = true;
    for (const TitleBlockRecord& record : records)
      for (const std::string* text : {&record.id, &record.sheet_name, &record.value})
        all_fit = all_fit && text->find("\xE2\x8C\x80") == std::string::npos &&
                  text->find("\xCE\xA9") == std::string::npos && text->find("\xE6\xBC\xA2") == std::string::npos &&
                  text->find("\xF0\x9F\x98\x80") == std::string::npos;
    EXPECT_EQ(files.files.at(kPath).starts_with(kByteOrderMark), !all_fit);

    ASSERT_EQ(CountRecords(files), static_cast<int>(records.size()));
    TitleBlockReader reader(files);
    reader.Open(kPath);
    std::string scratch;
    reader.ReadTextFields(scratch, scratch, scratch, scratch);
    std::vector<TitleBlockRecord> read;
    while (!reader.AtEnd()) reader.ReadRecord(read.emplace_back());
    reader.Close();
    ASSERT_EQ(read, records);
  }
}

}  // namespace
