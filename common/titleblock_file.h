// The title-block file: comma-separated records, one per line, beside the
// drawing. Every operation is one statement under the run's error state and
// throws a Failure when it cannot be done.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/file_system.h"

struct TitleBlockRecord {
  std::string id;
  std::int32_t type = 0;
  std::string sheet_name;
  std::string value;

  friend bool operator==(const TitleBlockRecord&, const TitleBlockRecord&) = default;
};

inline constexpr std::string_view kTripleSeparator = "@@";

// The value of a triple-text item. Fails when the first or second text holds
// the separator, which the value could not carry back.
std::string EncodeTripleValue(const std::string& first, const std::string& second,
                              const std::string& third);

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
  FileSystem& files_;
  std::unique_ptr<OutputFile> file_;
  // filled in with the writer
};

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
  FileSystem& files_;
  // filled in with the reader
};
