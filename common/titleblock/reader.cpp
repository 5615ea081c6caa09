#include "common/titleblock/reader.h"

#include <optional>
#include <vector>

#include "common/base/codepage.h"
#include "common/base/error_state.h"
#include "common/base/unicode.h"
#include "common/titleblock/encoding.h"
#include "common/titleblock/layout.h"
#include "common/titleblock/record_syntax.h"

namespace titleblock {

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
