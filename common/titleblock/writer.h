#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/files/file_system.h"
#include "common/titleblock/record.h"

namespace titleblock {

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

}  // namespace titleblock
