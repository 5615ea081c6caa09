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

#include "common/file_system.h"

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
std::string EncodeTripleValue(const std::string& first, const std::string& second,
                              const std::string& third);

// The three texts of a triple value: the first ends at the first separator,
// the second at the next; the third takes the rest, further separators
// included. Gives false, changing nothing, when the value holds fewer than two.
bool DecodeTripleValue(const std::string& value, std::string& first, std::string& second,
                       std::string& third);

// Writes the file in the system's ANSI code page. When a text comes that the
// code page cannot carry, everything written so far is written again in
// UTF-8 behind a byte order mark, and the file goes on in UTF-8.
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

 private:
  void WriteLine(std::string_view line);

  FileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  bool in_utf8_ = false;
  std::string written_;  // as UTF-8, while the file is still in the code page
  bool failed_ = false;
};

// Reads a file in the ANSI code page, or in UTF-8 when it begins with a byte
// order mark. A read that cannot make sense of a record fails with every
// target as it was, and goes on past the line where it found the fault, so
// that reading until AtEnd always comes to an end.
class TitleBlockReader {
 public:
  explicit TitleBlockReader(FileSystem& files);

  void Open(const std::string& path);
  bool AtEnd() const;
  void ReadTextFields(std::string& first, std::string& second, std::string& third,
                      std::string& fourth);
  void ReadRecord(TitleBlockRecord& record);
  void Close();

 private:
  enum class TypeField { TextOrDigits, Digits };
  std::array<std::string, 4> ReadFields(TypeField type_field);
  void RequireOpen() const;

  FileSystem& files_;
  bool open_ = false;
  std::string content_;  // as UTF-8, without the byte order mark
  std::size_t position_ = 0;
};
