// Each record is one line: "ID",type,"sheet name","value" and CR LF, the
// header the same with "Type" in quotes. A double quote inside a text is
// written twice; a line break inside a text stays inside its quotes.
#include "common/titleblock_file.h"

#include <charconv>
#include <optional>

#include "common/codepage.h"
#include "common/error_state.h"
#include "common/stringhelper.h"

namespace {

constexpr std::string_view kHeaderLine = "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendQuoted(std::string& line, std::string_view text) {
  line += '"';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

bool CarriedByTripleValue(std::string_view text) {
  return text.find(kTripleSeparator) == std::string_view::npos &&
         !text.ends_with(kTripleSeparator.back());
}

// A reader's place in the text of the file. Each Read gives an empty text
// when it succeeds and else what it found wrong, leaving `at` where it found it.
struct Scan {
  std::string_view text;
  std::size_t at;

  bool AtEnd() const { return at >= text.size(); }
  bool Sees(char c) const { return !AtEnd() && text[at] == c; }
  // 2 for CR LF, 1 for a lone LF, else 0.
  std::size_t LineEndLength() const {
    if (Sees('\n')) return 1;
    return text.substr(at).starts_with("\r\n") ? 2 : 0;
  }

  std::string ReadQuoted(std::string& field) {
    if (!Sees('"')) return "a text field that does not begin with a double quote";
    ++at;
    for (;;) {
      const std::size_t quote = text.find('"', at);
      if (quote == std::string_view::npos) {
        at = text.size();
        return "a double quote that is never closed";
      }
      field.append(text.substr(at, quote - at));
      at = quote + 1;
      if (!Sees('"')) return {};
      field += '"';
      ++at;
    }
  }

  std::string ReadDigits(std::string& field) {
    const std::size_t start = at;
    if (Sees('-')) ++at;
    const std::size_t digits = at;
    while (!AtEnd() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) return "a type field that is not a number";
    field = text.substr(start, at - start);
    return {};
  }

  std::string ReadSeparator(bool last_field) {
    if (last_field) {
      if (AtEnd()) return {};  // a last record without its line end
      if (const std::size_t line_end = LineEndLength()) {
        at += line_end;
        return {};
      }
      return Sees(',') ? "more than four fields" : "an unexpected character after a field";
    }
    if (Sees(',')) {
      ++at;
      return {};
    }
    return AtEnd() || LineEndLength() ? "fewer than four fields"
                                      : "an unexpected character after a field";
  }

  std::size_t PastLine() const {
    const std::size_t line_feed = text.find('\n', at);
    return line_feed == std::string_view::npos ? text.size() : line_feed + 1;
  }
};

std::int32_t TypeCode(const std::string& digits) {
  std::int32_t type = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), type);
  if (error != std::errc{} || end != digits.data() + digits.size())
    Fail(error::kOverflow, "type field " + digits + " does not fit a 32-bit integer");
  return type;
}

}  // namespace

std::string EncodeTripleValue(const std::string& first, const std::string& second,
                              const std::string& third) {
  if (!CarriedByTripleValue(first) || !CarriedByTripleValue(second))
    Fail(error::kInvalidCall, "a first or second triple text that holds \"@@\" or ends with \"@\"");
  std::string value = first;
  value += kTripleSeparator;
  value += second;
  value += kTripleSeparator;
  value += third;
  return value;
}

bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second,
                       std::string& third) {
  const std::string separator{kTripleSeparator};
  std::string head, rest, middle, tail;
  if (!SplitAtFirst(value, head, rest, separator) || !SplitAtFirst(rest, middle, tail, separator))
    return false;
  first = std::move(head);
  second = std::move(middle);
  third = std::move(tail);
  return true;
}

TitleBlockWriter::TitleBlockWriter(FileSystem& files) : files_(files) {}
TitleBlockWriter::~TitleBlockWriter() = default;

void TitleBlockWriter::Open(const std::string& path) {
  file_.reset();
  file_ = files_.CreateReplacement(path);
  in_utf8_ = false;
  written_.clear();
  failed_ = false;
}

void TitleBlockWriter::WriteHeader() { WriteLine(kHeaderLine); }

void TitleBlockWriter::WriteRecord(const TitleBlockRecord& record) {
  std::string line;
  AppendQuoted(line, record.id);
  line += ',';
  line += std::to_string(record.type);
  line += ',';
  AppendQuoted(line, record.sheet_name);
  line += ',';
  AppendQuoted(line, record.value);
  line += "\r\n";
  WriteLine(line);
}

// Every byte the line adds to the file outside the texts is ASCII, which the
// code page and UTF-8 write alike, so the line converts as a whole.
void TitleBlockWriter::WriteLine(std::string_view line) {
  if (!file_) Fail(error::kBadFileMode, "the title-block file is not open");
  // Past a failed write the file has a gap; it is never put in place.
  if (failed_) Fail(error::kFileWriteFailed, "an earlier write to the title-block file failed");
  try {
    if (in_utf8_) {
      file_->Write(line);
    } else if (const std::optional<std::string> ansi = AnsiFromUtf8(line)) {
      file_->Write(*ansi);
      written_ += line;
    } else {
      std::string everything{kByteOrderMark};
      everything += written_;
      everything += line;
      file_->Rewrite(everything);
      in_utf8_ = true;
      written_.clear();
    }
  } catch (const Failure&) {
    failed_ = true;
    throw;
  }
}

void TitleBlockWriter::Close() {
  const std::unique_ptr<OutputFile> file = std::move(file_);
  if (!file) Fail(error::kBadFileMode, "the title-block file is not open");
  if (failed_) Fail(error::kFileWriteFailed, "the title-block file is incomplete; the earlier one stays");
  file->Commit();
}

TitleBlockReader::TitleBlockReader(FileSystem& files) : files_(files) {}

void TitleBlockReader::Open(const std::string& path) {
  open_ = false;
  const std::string bytes = files_.ReadAll(path);
  content_ = bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size())
                                               : Utf8FromAnsi(bytes);
  position_ = 0;
  open_ = true;
}

bool TitleBlockReader::AtEnd() const {
  RequireOpen();
  return position_ >= content_.size();
}

void TitleBlockReader::ReadTextFields(std::string& first, std::string& second, std::string& third,
                                      std::string& fourth) {
  std::array<std::string, 4> fields = ReadFields(TypeField::TextOrDigits);
  first = std::move(fields[0]);
  second = std::move(fields[1]);
  third = std::move(fields[2]);
  fourth = std::move(fields[3]);
}

void TitleBlockReader::ReadRecord(TitleBlockRecord& record) {
  std::array<std::string, 4> fields = ReadFields(TypeField::Digits);
  const std::int32_t type = TypeCode(fields[1]);
  record.id = std::move(fields[0]);
  record.type = type;
  record.sheet_name = std::move(fields[2]);
  record.value = std::move(fields[3]);
}

void TitleBlockReader::Close() {
  RequireOpen();
  open_ = false;
  content_.clear();
  position_ = 0;
}

// The four fields of the record at the reader's place. The record ends at a
// line end outside quotes (CR LF, a lone LF, or the end of the file).
std::array<std::string, 4> TitleBlockReader::ReadFields(TypeField type_field) {
  RequireOpen();
  if (AtEnd()) Fail(error::kBadRecord, "input past the end of the title-block file");
  Scan scan{content_, position_};
  std::array<std::string, 4> fields;
  std::string fault;
  for (std::size_t i = 0; i < fields.size() && fault.empty(); ++i) {
    const bool digits = i == 1 && (type_field == TypeField::Digits || !scan.Sees('"'));
    fault = digits ? scan.ReadDigits(fields[i]) : scan.ReadQuoted(fields[i]);
    if (fault.empty()) fault = scan.ReadSeparator(i + 1 == fields.size());
  }
  if (!fault.empty()) {
    position_ = scan.PastLine();
    Fail(error::kBadRecord, "a record of the title-block file holds " + fault);
  }
  position_ = scan.at;
  return fields;
}

void TitleBlockReader::RequireOpen() const {
  if (!open_) Fail(error::kBadFileMode, "the title-block file is not open");
}
