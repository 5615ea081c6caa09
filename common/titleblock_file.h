// The title-block file: comma-separated records, one per line, beside the
// drawing. Every operation is one statement under the run's error state and
// throws a Failure when it cannot be done.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace titleblock {

struct TitleBlockRecord {
  std::string id;
  std::int32_t type = 0;
  std::string sheet_name;
  std::string value;

  friend bool operator==(const TitleBlockRecord&, const TitleBlockRecord&) = default;
};

inline constexpr std::string_view kTripleSeparator = "@@";

// The value of a triple-text item: the three texts joined by the separator.
// Fails when the first or second text could not be taken back out of the
// value: when it holds the separator, or ends with the separator's character.
std::string EncodeTripleValue(const std::string& first, const std::string& second, const std::string& third);

// The three texts of a triple value: the first ends at the first separator,
// the second at the next; the third takes the rest, further separators
// included. Gives false, changing nothing, when the value holds fewer than two.
// `value` may be the very string that receives the first text.
bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second, std::string& third);

// Whether the bytes of a file without a byte order mark are read as UTF-8,
// else in the ANSI code page: when they are well-formed UTF-8, hold a byte
// beyond ASCII, and their characters as UTF-8 are, summed over the whole
// file, less unusual in a title block (Unusualness) than their characters in
// the code page. So "Maß²" or "Ä–Nr." in the code page, whose bytes are
// UTF-8 for NKo or a Baltic letter, stay in the code page, and "Gebäude" in
// UTF-8 stays UTF-8 beside a Hebrew letter that stands alone.
bool ReadsAsUtf8(std::string_view bytes);

// A spreadsheet program's own file, saved at the title-block file's path in
// place of text: what its first bytes show it to be.
enum class Workbook { None, Excel97, OfficeOpenXml, OpenDocument, Html };
Workbook WorkbookOf(std::string_view bytes);
// The workbook as both programs' messages name it ("eine Excel-Arbeitsmappe (.xlsx)").
std::string WorkbookName(Workbook workbook);

// Writes the file in the system's ANSI code page. When a text comes that the
// code page cannot carry, everything written so far is written again in
// UTF-8 behind a byte order mark, and the file goes on in UTF-8; so too, on
// Close, a file whose bytes in the code page ReadsAsUtf8 would take as UTF-8.
class TitleBlockWriter {
 public:
  explicit TitleBlockWriter(FileSystem& files);
  ~TitleBlockWriter();

  void Open(const std::string& path);
  void WriteHeader();
  void WriteRecord(const TitleBlockRecord& record);
  // Puts the file in place of any earlier one. A writer destroyed unclosed,
  // or whose writes failed, leaves the earlier file as it was.
  void Close();
  // Where a Close that failed left the new file, the one copy left (OutputFile::KeptAs).
  std::string KeptAs() const { return kept_as_; }

 private:
  void WriteLine(std::string_view line);

  FileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  bool in_utf8_ = false;
  // While the file is still in the code page: what it holds, as UTF-8 and as written.
  std::string written_;
  std::string written_in_code_page_;
  bool failed_ = false;
  std::string kept_as_;
};

// Reads the file as the writer writes it and as spreadsheet programs and
// text editors save it. Its encoding: UTF-8 or UTF-16 after their byte order
// mark; without one, UTF-16 where it holds NUL bytes, UTF-8 where
// ReadsAsUtf8, else the ANSI code page. Its
// first line that holds anything is the header, whatever its fields, unless
// it reads as a record of one of the three type codes. Its separator: the one
// by which the header begins with the four header texts, else the one by
// which the first line or the first line after the header is such a record,
// else ",". A field is quoted (a doubled quote stands for one, line breaks
// stay inside) or runs unquoted to the next separator or line end; fields
// after the fourth are passed over where empty or in a column the header
// names, the user's own. CR LF, LF and CR each end a line; a line of blanks
// and separators alone holds no record and is passed over.
// A read that cannot make sense of a record fails with every target as it
// was, and goes on past the line where it found the fault, so that reading
// until AtEnd always comes to an end.
class TitleBlockReader {
 public:
  explicit TitleBlockReader(FileSystem& files);

  // Fails with errors::kInvalidFileFormat for a workbook, which
  // OpenedWorkbook() names, and for a file that is no text: one that holds a
  // NUL byte and reads as UTF-16 neither way (OpenedNoText()). A file with
  // NUL bytes that UTF-16 reads as text without a byte order mark is read so.
  void Open(const std::string& path);
  // The same for `bytes`, the file at `path` as its caller read it.
  void OpenBytes(std::string bytes, const std::string& path);
  Workbook OpenedWorkbook() const { return workbook_; }
  bool OpenedNoText() const { return no_text_; }
  bool AtEnd() const;
  // Whether the next read is of the header line, which a run passes over:
  // after Open, unless the file holds nothing or begins with a record.
  bool AtHeader() const;
  void ReadTextFields(std::string& first, std::string& second, std::string& third, std::string& fourth);
  void ReadRecord(TitleBlockRecord& record);
  // The line of the file, counted from 1, on which the last read began.
  std::int32_t RecordLine() const { return record_line_; }
  // Whether the last record read holds its value in quotes that the value
  // does not need (it holds no separator, quote or line break): written as
  // text, as the programs and text editors write it. A spreadsheet program
  // writes a number or a date without them.
  bool ValueWrittenAsText() const { return value_as_written_; }
  // The file's text as the last Open read it, in UTF-8 after its byte order
  // mark; empty once closed. Two openings that give the same text read the
  // same records.
  const std::string& OpenedText() const { return content_; }
  void Close();
  // Closes the file and gives its OpenedText(), handed over, not copied.
  std::string CloseTakingText();

 private:
  std::array<std::string, 4> ReadFields(bool as_text);
  std::string Text(std::string_view field) const;
  void RequireOpen() const;

  FileSystem& files_;
  bool open_ = false;
  std::string content_;   // after the byte order mark; UTF-16 turned into UTF-8
  bool in_utf8_ = false;  // else in the ANSI code page
  char separator_ = ',';
  std::size_t columns_ = 4;  // that a record may fill: the header names those after the fourth
  bool at_header_ = false;
  std::size_t position_ = 0;
  std::int32_t line_ = 1;  // of position_
  std::int32_t record_line_ = 0;
  bool value_as_written_ = false;  // of the last record read

  Workbook workbook_ = Workbook::None;  // that the last Open found
  bool no_text_ = false;                // so too
};

}  // namespace titleblock
