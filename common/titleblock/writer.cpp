// Each record is one line: "ID",type,"sheet name","value" and CR LF, the
// header the same with "Type" in quotes. A double quote inside a text is
// written twice; a line break inside a text stays inside its quotes.
#include "common/titleblock/writer.h"

#include <optional>

#include "common/base/codepage.h"
#include "common/base/error_state.h"
#include "common/titleblock/encoding.h"
#include "common/titleblock/record_syntax.h"

namespace titleblock {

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

}  // namespace titleblock
