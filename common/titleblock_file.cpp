// Each record is one line: "ID",type,"sheet name","value" and CR LF, the
// header the same with "Type" in quotes. A double quote inside a text is
// written twice; a line break inside a text stays inside its quotes.
#include "common/titleblock_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <utility>

#include "common/cad_model.h"
#include "common/codepage.h"
#include "common/error_state.h"
#include "common/stringhelper.h"
#include "common/text_judgment.h"
#include "common/unicode.h"

namespace titleblock {

namespace {

constexpr std::array<std::string_view, 4> kHeaderTexts = {"TextboxID", "Type", "Sheetname", "Value"};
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
  return text.find(kTripleSeparator) == std::string_view::npos && !text.ends_with(kTripleSeparator.back());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

constexpr std::string_view kNeverClosed = "a double quote that is never closed";

// The fields of a line as far as a reader looks at them: the first four, how
// many there are, and how many up to the last one that holds anything.
struct LineFields {
  std::array<std::string, 4> first{};
  std::size_t count = 0;
  std::size_t filled = 0;
};

// A reader's place in the text of the file, and its line. Each Read gives an
// empty text when it succeeds and else what it found wrong, leaving `at`
// where it found it, or at the end of the text for a double quote that is
// never closed. Every byte the syntax looks for is ASCII, and in every
// ANSI code page of Windows the bytes of a character beyond ASCII lie above
// them, so the file's own bytes are scanned in the code page as in UTF-8.
struct Scan {
  std::string_view text;
  std::size_t at;
  std::int32_t line;
  char separator;
  // The columns a record may fill: the four, and those after them that the
  // header names, the user's own.
  std::size_t columns = 4;
  // The bytes of a field that are kept: judging the layout needs only the
  // header's texts and a type code of a line, never a copy of a long one.
  std::size_t kept = std::string_view::npos;

  void Keep(std::string& field, std::string_view piece) const {
    if (field.size() < kept) field.append(piece.substr(0, kept - field.size()));
  }

  bool AtEnd() const { return at >= text.size(); }
  bool Sees(char c) const { return !AtEnd() && text[at] == c; }
  // 2 for CR LF, 1 for a lone LF or a lone CR, else 0.
  std::size_t LineEndLength() const {
    if (Sees('\n')) return 1;
    if (!Sees('\r')) return 0;
    return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  }
  bool AtLineEnd() const { return AtEnd() || LineEndLength() != 0; }
  // Moves past `length` bytes, counting the line ends among them.
  void Pass(std::size_t length) {
    for (const std::size_t end = at + length; at < end;) {
      const std::size_t line_end = LineEndLength();
      if (line_end == 0) {
        ++at;
        continue;
      }
      at += line_end;
      ++line;
    }
  }

  std::string ReadQuoted(std::string& field) {
    Pass(1);
    for (;;) {
      const std::size_t quote = text.find('"', at);
      if (quote == std::string_view::npos) {
        Pass(text.size() - at);
        return std::string{kNeverClosed};
      }
      Keep(field, text.substr(at, quote - at));
      Pass(quote + 1 - at);
      if (!Sees('"')) return {};
      Keep(field, "\"");
      Pass(1);
    }
  }

  std::string ReadUnquoted(std::string& field) {
    const std::size_t start = at;
    while (!AtLineEnd() && !Sees(separator)) {
      if (Sees('"')) return "a double quote inside a field that does not begin with one";
      ++at;
    }
    field.clear();
    Keep(field, text.substr(start, at - start));
    return {};
  }

  std::string ReadField(std::string& field) { return Sees('"') ? ReadQuoted(field) : ReadUnquoted(field); }

  std::string ReadSeparator() {
    if (Sees(separator)) {
      Pass(1);
      return {};
    }
    return AtLineEnd() ? "fewer than four fields" : "an unexpected character after a field";
  }

  // Fields after the fourth are passed over where they are empty (a
  // spreadsheet writes a separator for every column of its used range,
  // emptied ones too) or in a column the header names.
  std::string ReadLineEnd() {
    for (std::size_t column = 5; Sees(separator); ++column) {
      Pass(1);
      std::string field;
      if (std::string fault = ReadField(field); !fault.empty()) return fault;
      if (!field.empty() && column > columns) return "more than four fields, in a column the header does not name";
    }
    if (AtEnd()) return {};  // a last record without its line end
    if (LineEndLength() == 0) return "an unexpected character after a field";
    Pass(LineEndLength());
    return {};
  }

  // The four fields of the record here and its line end; whether the last
  // of them stood in quotes.
  std::string ReadFields(std::array<std::string, 4>& fields, bool& last_quoted) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      last_quoted = Sees('"');
      std::string fault = ReadField(fields[i]);
      if (fault.empty()) fault = i + 1 < fields.size() ? ReadSeparator() : ReadLineEnd();
      if (!fault.empty()) return fault;
    }
    return {};
  }

  // The fields of a line as they come, however many; gives false only for a
  // double quote that is never closed, after which nothing can be told. A
  // line whose fields cannot be read otherwise is passed to its end, and
  // `clean` set false: where that end is depends on the separator taken.
  bool ReadAnyLine(LineFields& fields, bool* clean = nullptr) {
    fields = {};
    if (clean) *clean = true;
    for (;;) {
      std::string field;
      const std::string fault = ReadField(field);
      if (fault == kNeverClosed) return false;
      if (!fault.empty()) break;
      ++fields.count;
      if (!field.empty()) fields.filled = fields.count;
      if (fields.count <= fields.first.size()) fields.first[fields.count - 1] = std::move(field);
      if (AtLineEnd()) {
        Pass(LineEndLength());
        return true;
      }
      if (!Sees(separator)) break;
      Pass(1);
    }
    if (clean) *clean = false;
    PassLine();
    return true;
  }

  void PassLine() {
    while (!AtLineEnd()) ++at;
    Pass(LineEndLength());
  }

  // Blanks and separators alone, up to a line end or the end of the file,
  // hold no record: spreadsheets save the emptied rows of their used range so.
  void PassBlankLines() {
    for (;;) {
      const std::size_t start = at;
      while (!AtEnd() && (IsBlank(text[at]) || Sees(separator))) ++at;
      if (AtEnd()) return;
      if (LineEndLength() == 0) {
        at = start;
        return;
      }
      Pass(LineEndLength());
    }
  }
};

// The type field's number: decimal digits with an optional sign; nothing
// when it is none. One beyond 32 bits comes out beyond them, not exactly.
std::optional<std::int64_t> TypeNumber(std::string_view digits) {
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t magnitude = 0;
  for (const char digit : digits) {
    magnitude = magnitude * 10 + (digit - '0');
    if (magnitude > std::int64_t{INT32_MAX} + 1) break;
  }
  return negative ? -magnitude : magnitude;
}

// The type field: decimal digits with an optional sign, in 32 bits.
std::int32_t TypeCode(const std::string& field) {
  const std::optional<std::int64_t> type = TypeNumber(field);
  if (!type) Fail(errors::kBadRecord, "a record of the title-block file holds a type field that is not a number");
  if (*type < INT32_MIN || *type > INT32_MAX)
    Fail(errors::kOverflow, "type field " + field + " does not fit a 32-bit integer");
  return static_cast<std::int32_t>(*type);
}

// A line whose type field is one of the three type codes: a file whose
// header line was deleted begins with one.
bool IsRecordOfKnownType(const LineFields& fields) {
  if (fields.count < 2) return false;
  const std::optional<std::int64_t> type = TypeNumber(fields.first[1]);
  return type == TypeTextBox || type == TypeSingleText || type == TypeTripleText;
}

bool IsOurHeader(const LineFields& fields) {
  return fields.count >= kHeaderTexts.size() &&
         std::equal(kHeaderTexts.begin(), kHeaderTexts.end(), fields.first.begin());
}

// The fields of the first line that holds anything, and of the line after
// it that holds anything, read with `separator`; whether the first line's
// fields could all be read, so that the second begins where it seems to.
struct FirstLines {
  std::optional<LineFields> first, second;
  bool first_clean = false;
};

// Longer than any header text or type code, so that a field kept no
// further compares as the whole field would.
constexpr std::size_t kLayoutFieldBytes = 64;

FirstLines FirstLinesOf(std::string_view text, char separator) {
  Scan scan{text, 0, 1, separator};
  scan.kept = kLayoutFieldBytes;
  FirstLines lines;
  LineFields fields;
  scan.PassBlankLines();
  if (scan.AtEnd() || !scan.ReadAnyLine(fields, &lines.first_clean)) return lines;
  lines.first = fields;
  scan.PassBlankLines();
  if (!scan.AtEnd() && scan.ReadAnyLine(fields)) lines.second = fields;
  return lines;
}

bool BeyondAscii(std::string_view bytes) {
  return std::ranges::any_of(bytes, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// Adds the characters of UTF-8 text to `sum`; false where it is not well-formed.
bool AddUtf8(std::string_view bytes, UnusualnessSum& sum) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> character = NextUtf8Character(bytes, at);
    if (!character) return false;
    sum.Add(*character);
  }
  return true;
}

// Adds the characters of the bytes in the code page to `sum`, converted
// piece by piece so that the file is never held once more: each piece ends
// after a byte below 0x40, which in no code page of Windows begins or
// continues a character of two bytes. False where some bytes stand for no
// character there.
bool AddInCodePage(std::string_view bytes, UnusualnessSum& sum) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  while (!bytes.empty()) {
    std::size_t end = std::min(bytes.size(), kPiece);
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end - 1]) >= 0x40) ++end;
    const std::optional<std::string> text = Utf8FromAnsi(bytes.substr(0, end));
    if (!text || !AddUtf8(*text, sum)) return false;
    bytes.remove_prefix(end);
  }
  return true;
}

}  // namespace

// Both readings are judged over the whole file, so that one odd character
// weighs against all the others. Where they come out even, the file is read
// in the code page, the encoding of the format.
bool ReadsAsUtf8(std::string_view bytes) {
  if (!BeyondAscii(bytes)) return false;
  UnusualnessSum as_utf8, as_code_page;
  if (!AddUtf8(bytes, as_utf8)) return false;
  if (!AddInCodePage(bytes, as_code_page)) return true;
  return as_utf8.Total() < as_code_page.Total();
}

namespace {

// The unusualness of the bytes read as UTF-16 of one byte order without a
// byte order mark; nothing where that reading is no text: a unit that is no
// character, or a control character other than a tab or a line end (a NUL
// among them, which every text of a code page or UTF-8 lacks as well).
std::optional<std::int64_t> Utf16Unusualness(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t at) {
    const auto high = static_cast<unsigned char>(bytes[big_endian ? at : at + 1]);
    const auto low = static_cast<unsigned char>(bytes[big_endian ? at + 1 : at]);
    return static_cast<char32_t>(high << 8 | low);
  };
  UnusualnessSum sum;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t character = unit(at);
    if (character >= 0xDC00 && character <= 0xDFFF) return std::nullopt;
    if (character >= 0xD800 && character <= 0xDBFF) {
      if (at + 2 >= bytes.size() || unit(at + 2) < 0xDC00 || unit(at + 2) > 0xDFFF) return std::nullopt;
      character = 0x10000 + ((character - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    }
    if (character < 0x20 && character != '\t' && character != '\n' && character != '\r') return std::nullopt;
    sum.Add(character);
  }
  return sum.Total();
}

// A file without a byte order mark that holds a NUL byte is UTF-16 where a
// byte order reads it as text (the likelier one where both do), and else no
// text at all.
std::optional<bool> Utf16BigEndianWithoutMark(std::string_view bytes) {
  const std::optional<std::int64_t> little = Utf16Unusualness(bytes, false), big = Utf16Unusualness(bytes, true);
  if (!little && !big) return std::nullopt;
  return !little || (big && *big < *little);
}

}  // namespace

namespace {

constexpr char kSeparators[] = {';', '\t', ','};

// How the file lays out its lines: the separator, whether its first line is
// a record, and how many columns its header names.
struct Layout {
  char separator = ',';
  bool begins_with_record = false;
  std::size_t columns = 4;
};

// Any first line that is not a record of one of the three type codes is the
// header, whatever its fields. The separator is the one by which the header
// is the four header texts (and any columns of the user's own after them),
// else the one by which the first line, or else the one after the header, is
// such a record; else ",". The header names the columns up to its last
// field that holds anything.
Layout LayoutOf(std::string_view text) {
  FirstLines lines[std::size(kSeparators)];
  for (std::size_t i = 0; i < std::size(kSeparators); ++i) lines[i] = FirstLinesOf(text, kSeparators[i]);
  Layout layout;
  const auto find = [&](auto&& found) {
    for (std::size_t i = 0; i < std::size(kSeparators); ++i)
      if (found(lines[i])) {
        layout.separator = kSeparators[i];
        return true;
      }
    return false;
  };
  if (!find([](const FirstLines& l) { return l.first && IsOurHeader(*l.first); }) &&
      find([](const FirstLines& l) { return l.first && IsRecordOfKnownType(*l.first); })) {
    layout.begins_with_record = true;
    return layout;
  }
  // After a header of other texts: by a separator that reads the header
  // whole, else by any, for a title whose quotes no separator reads.
  const bool any_clean = std::ranges::any_of(lines, [](const FirstLines& l) { return l.first_clean; });
  find(
      [&](const FirstLines& l) { return (l.first_clean || !any_clean) && l.second && IsRecordOfKnownType(*l.second); });
  const std::optional<LineFields>& header =
      lines[std::find(std::begin(kSeparators), std::end(kSeparators), layout.separator) - std::begin(kSeparators)]
          .first;
  if (header) layout.columns = std::max(layout.columns, header->filled);
  return layout;
}

}  // namespace

std::string EncodeTripleValue(const std::string& first, const std::string& second, const std::string& third) {
  if (!CarriedByTripleValue(first) || !CarriedByTripleValue(second))
    Fail(errors::kInvalidCall, R"(a first or second triple text that holds "@@" or ends with "@")");
  std::string value = first;
  value += kTripleSeparator;
  value += second;
  value += kTripleSeparator;
  value += third;
  return value;
}

bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second, std::string& third) {
  const std::string separator{kTripleSeparator};
  std::string head, rest, middle, tail;
  if (!SplitAtFirst(value, head, rest, separator) || !SplitAtFirst(rest, middle, tail, separator)) return false;
  first = std::move(head);
  second = std::move(middle);
  third = std::move(tail);
  return true;
}

namespace {

bool StartsWithTag(std::string_view text, std::string_view tag) {
  if (text.size() < tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != tag[i]) return false;
  return true;
}

}  // namespace

// An Excel 97-2003 workbook is a compound file; .xlsx and .ods are zip
// archives, the OpenDocument one naming its kind in its first entry; Excel's
// and Calc's web pages are HTML, in UTF-8 or UTF-16.
Workbook WorkbookOf(std::string_view bytes) {
  constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  constexpr std::string_view kZip = "PK\x03\x04";
  if (bytes.starts_with(kCompoundFile)) return Workbook::Excel97;
  if (bytes.starts_with(kZip))
    return bytes.substr(0, 200).find("opendocument") != std::string_view::npos ? Workbook::OpenDocument
                                                                               : Workbook::OfficeOpenXml;
  std::string text{bytes.substr(0, 1024)};
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    const bool big_endian = text[0] == '\xFE';
    text = Utf8FromUtf16(std::string_view{text}.substr(2, (text.size() - 2) & ~std::size_t{1}), big_endian);
  }
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return Workbook::None;
  const std::string_view head = std::string_view{text}.substr(start);
  for (const std::string_view tag : {"<!doctype html", "<html", "<table", "<head", "<body", "<meta"})
    if (StartsWithTag(head, tag)) return Workbook::Html;
  if (StartsWithTag(head, "<?xml") && text.find("<html") != std::string::npos) return Workbook::Html;
  return Workbook::None;
}

std::string WorkbookName(Workbook workbook) {
  switch (workbook) {
    case Workbook::Excel97:
      return "eine Excel-Arbeitsmappe (Excel 97-2003)";
    case Workbook::OfficeOpenXml:
      return "eine Excel-Arbeitsmappe (.xlsx)";
    case Workbook::OpenDocument:
      return "eine OpenDocument-Tabelle (.ods)";
    case Workbook::Html:
      return "eine HTML-Tabelle (Webseite)";
    case Workbook::None:
      break;
  }
  return "keine Textdatei";
}

TitleBlockWriter::TitleBlockWriter(FileSystem& files) : files_(files) {}
TitleBlockWriter::~TitleBlockWriter() = default;

void TitleBlockWriter::Open(const std::string& path) {
  file_.reset();
  file_ = files_.CreateReplacement(path);
  in_utf8_ = false;
  written_.clear();
  written_in_code_page_.clear();
  failed_ = false;
}

void TitleBlockWriter::WriteHeader() {
  std::string line;
  for (const std::string_view text : kHeaderTexts) {
    if (!line.empty()) line += ',';
    AppendQuoted(line, text);
  }
  line += "\r\n";
  WriteLine(line);
}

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
  if (!file_) Fail(errors::kBadFileMode, "the title-block file is not open");
  // Past a failed write the file has a gap; it is never put in place.
  if (failed_) Fail(errors::kFileWriteFailed, "an earlier write to the title-block file failed");
  try {
    if (in_utf8_) {
      file_->Write(line);
    } else if (const std::optional<std::string> ansi = AnsiFromUtf8(line)) {
      file_->Write(*ansi);
      written_ += line;
      written_in_code_page_ += *ansi;
    } else {
      std::string everything{kByteOrderMark};
      everything += written_;
      everything += line;
      file_->Rewrite(everything);
      in_utf8_ = true;
      written_.clear();
      written_in_code_page_.clear();
    }
  } catch (const Failure&) {
    failed_ = true;
    throw;
  }
}

void TitleBlockWriter::Close() {
  const std::unique_ptr<OutputFile> file = std::move(file_);
  if (!file) Fail(errors::kBadFileMode, "the title-block file is not open");
  if (failed_) Fail(errors::kFileWriteFailed, "the title-block file is incomplete; the earlier one stays");
  // Texts whose bytes in the code page the reader would take as UTF-8 would
  // be read back as other texts: such a file goes into UTF-8 behind the mark.
  if (!in_utf8_ && ReadsAsUtf8(written_in_code_page_)) {
    std::string everything{kByteOrderMark};
    everything += written_;
    file->Rewrite(everything);
  }
  try {
    file->Commit();
  } catch (const Failure&) {
    kept_as_ = file->KeptAs();
    throw;
  }
}

TitleBlockReader::TitleBlockReader(FileSystem& files) : files_(files) {}

// The file is held once as read, and once more only while UTF-16 becomes
// UTF-8; nothing else is copied whole.
void TitleBlockReader::Open(const std::string& path) {
  open_ = false;
  content_.clear();
  workbook_ = Workbook::None;
  no_text_ = false;
  OpenBytes(files_.ReadAll(path), path);
}

void TitleBlockReader::OpenBytes(std::string bytes, const std::string& path) {
  open_ = false;
  content_.clear();
  workbook_ = Workbook::None;
  no_text_ = false;
  workbook_ = WorkbookOf(bytes);
  if (workbook_ != Workbook::None) Fail(errors::kInvalidFileFormat, path + " is a workbook, not text");
  constexpr std::string_view kUtf16Little = "\xFF\xFE", kUtf16Big = "\xFE\xFF";
  if (bytes.starts_with(kByteOrderMark)) {
    bytes.erase(0, kByteOrderMark.size());
    content_ = std::move(bytes);
    in_utf8_ = true;
  } else if (bytes.starts_with(kUtf16Little) || bytes.starts_with(kUtf16Big)) {
    content_ = Utf8FromUtf16(std::string_view{bytes}.substr(2), bytes.starts_with(kUtf16Big));
    in_utf8_ = true;
  } else if (bytes.find('\0') != std::string::npos) {
    const std::optional<bool> big_endian = Utf16BigEndianWithoutMark(bytes);
    no_text_ = !big_endian;
    if (no_text_) Fail(errors::kInvalidFileFormat, path + " is no text: it holds NUL bytes");
    content_ = Utf8FromUtf16(bytes, *big_endian);
    in_utf8_ = true;
  } else {
    in_utf8_ = ReadsAsUtf8(bytes);
    content_ = std::move(bytes);
  }
  // No text holds a NUL character, behind a byte order mark neither.
  if (content_.find('\0') != std::string::npos) {
    content_.clear();
    no_text_ = true;
    Fail(errors::kInvalidFileFormat, path + " is no text: it holds NUL characters");
  }
  const Layout layout = LayoutOf(content_);
  separator_ = layout.separator;
  columns_ = layout.columns;
  at_header_ = !layout.begins_with_record;
  Scan scan{content_, 0, 1, separator_, columns_};
  scan.PassBlankLines();
  position_ = scan.at;
  line_ = scan.line;
  record_line_ = 0;
  open_ = true;
}

bool TitleBlockReader::AtEnd() const {
  RequireOpen();
  return position_ >= content_.size();
}

bool TitleBlockReader::AtHeader() const { return !AtEnd() && at_header_; }

void TitleBlockReader::ReadTextFields(std::string& first, std::string& second, std::string& third,
                                      std::string& fourth) {
  std::array<std::string, 4> fields = ReadFields(true);
  first = std::move(fields[0]);
  second = std::move(fields[1]);
  third = std::move(fields[2]);
  fourth = std::move(fields[3]);
}

void TitleBlockReader::ReadRecord(TitleBlockRecord& record) {
  std::array<std::string, 4> fields = ReadFields(false);
  const std::int32_t type = TypeCode(fields[1]);
  record.id = std::move(fields[0]);
  record.type = type;
  record.sheet_name = std::move(fields[2]);
  record.value = std::move(fields[3]);
}

void TitleBlockReader::Close() { CloseTakingText(); }

std::string TitleBlockReader::CloseTakingText() {
  RequireOpen();
  open_ = false;
  position_ = 0;
  return std::exchange(content_, {});
}

// The four fields of the record at the reader's place, in UTF-8. The record
// ends at a line end outside quotes or at the end of the file. The header,
// read as texts, may hold any number of fields.
std::array<std::string, 4> TitleBlockReader::ReadFields(bool as_text) {
  RequireOpen();
  const bool header = as_text && AtHeader();
  record_line_ = line_;
  at_header_ = false;
  value_as_written_ = false;
  if (AtEnd()) Fail(errors::kBadRecord, "input past the end of the title-block file");
  Scan scan{content_, position_, line_, separator_, columns_};
  std::array<std::string, 4> fields;
  std::string fault;
  bool value_quoted = false;
  if (header) {
    // Whatever its fields: the first four are given, the rest passed over.
    LineFields all;
    if (!scan.ReadAnyLine(all)) fault = kNeverClosed;
    fields = std::move(all.first);
  } else {
    fault = scan.ReadFields(fields, value_quoted);
  }
  if (!fault.empty()) scan.PassLine();
  scan.PassBlankLines();
  position_ = scan.at;
  line_ = scan.line;
  if (!fault.empty()) Fail(errors::kBadRecord, "a record of the title-block file holds " + fault);
  value_as_written_ =
      value_quoted && fields[3].find_first_of(std::string{'"', '\r', '\n', separator_}) == std::string::npos;
  for (std::string& field : fields) field = Text(field);
  return fields;
}

std::string TitleBlockReader::Text(std::string_view field) const {
  if (in_utf8_) {
    if (!IsUtf8(field)) Fail(errors::kBadRecord, "a record of the title-block file holds bytes that are not UTF-8");
    return std::string{field};
  }
  std::optional<std::string> text = Utf8FromAnsi(field);
  if (!text)
    Fail(errors::kBadRecord, "a record of the title-block file holds bytes the code page has no character for");
  return std::move(*text);
}

void TitleBlockReader::RequireOpen() const {
  if (!open_) Fail(errors::kBadFileMode, "the title-block file is not open");
}

}  // namespace titleblock
