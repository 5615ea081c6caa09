// The syntax of the file's lines, which the writer writes and the reader and
// its layout read: the header texts, quoted fields, the type field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace titleblock {

inline constexpr std::array<std::string_view, 4> kHeaderTexts = {"TextboxID", "Type", "Sheetname", "Value"};

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendQuoted(std::string& line, std::string_view text);

bool IsBlank(char c);

inline constexpr std::string_view kNeverClosed = "a double quote that is never closed";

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
std::optional<std::int64_t> TypeNumber(std::string_view digits);

// The type field: decimal digits with an optional sign, in 32 bits.
std::int32_t TypeCode(const std::string& field);

// A line whose type field is one of the three type codes: a file whose
// header line was deleted begins with one.
bool IsRecordOfKnownType(const LineFields& fields);

bool IsOurHeader(const LineFields& fields);

}  // namespace titleblock
