#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/files/file_system.h"
#include "common/titleblock/record.h"
#include "common/titleblock/workbook.h"

namespace titleblock {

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
