// Any bytes as a title-block file, in any encoding, separator and quoting;
// a workbook's signature and a file that is no text are refused at the opening.
// Both passes of the import, reading until the end, must end, each read at a
// later line than the one before, and find the same records unreadable;
// whatever a read accepts must come back the same from a file the writer
// writes of it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/titleblock/titleblock_file.h"
#include "tests/support/fake_platform.h"

namespace titleblock {

namespace {

constexpr char kPath[] = "fuzz.xls";

// Every read consumes input, the failing ones too; more reads than bytes
// would mean one did not. Gives the lines of the reads that failed.
template <class Read>
std::vector<std::int32_t> ReadToTheEnd(TitleBlockReader& reader, std::size_t size, Read read) {
  std::vector<std::int32_t> unreadable;
  std::int32_t last_line = 0;
  for (std::size_t reads = 0; !reader.AtEnd(); ++reads) {
    if (reads > size) std::abort();
    try {
      read();
    } catch (const Failure&) {
      unreadable.push_back(reader.RecordLine());
    }
    if (reader.RecordLine() <= last_line) std::abort();
    last_line = reader.RecordLine();
  }
  return unreadable;
}

}  // namespace

}  // namespace titleblock

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace titleblock;
  MemoryFileSystem files;
  files.files[kPath] = std::string(reinterpret_cast<const char*>(data), size);
  TitleBlockReader reader(files);

  // A workbook's signature is refused as a whole, and named; so is a file
  // that is no text, which only a NUL byte makes.
  try {
    reader.Open(kPath);
  } catch (const Failure& failure) {
    if (failure.number != errors::kInvalidFileFormat) std::abort();
    if (reader.OpenedWorkbook() == Workbook::None && !reader.OpenedNoText()) std::abort();
    if (reader.OpenedNoText() && std::memchr(data, 0, size) == nullptr) std::abort();
    return 0;
  }
  std::string scratch;
  TitleBlockRecord counted;
  const std::vector<std::int32_t> unreadable_when_counting = ReadToTheEnd(reader, size, [&] {
    if (reader.AtHeader())
      reader.ReadTextFields(scratch, scratch, scratch, scratch);
    else
      reader.ReadRecord(counted);
  });
  reader.Close();

  reader.Open(kPath);
  std::vector<TitleBlockRecord> records;
  const std::vector<std::int32_t> unreadable_when_applying = ReadToTheEnd(reader, size, [&] {
    if (reader.AtHeader()) {
      reader.ReadTextFields(scratch, scratch, scratch, scratch);
      return;
    }
    TitleBlockRecord record{"unchanged", 7, "unchanged", "unchanged"};
    const TitleBlockRecord before = record;
    try {
      reader.ReadRecord(record);
    } catch (const Failure&) {
      if (record != before) std::abort();  // a failed read replaces nothing
      throw;
    }
    records.push_back(record);
  });
  reader.Close();
  if (unreadable_when_counting != unreadable_when_applying) std::abort();

  TitleBlockWriter writer(files);
  writer.Open(kPath);
  for (const TitleBlockRecord& record : records) writer.WriteRecord(record);
  writer.Close();
  reader.Open(kPath);
  for (const TitleBlockRecord& record : records) {
    TitleBlockRecord again;
    reader.ReadRecord(again);
    if (again != record) std::abort();
  }
  if (!reader.AtEnd()) std::abort();
  return 0;
}
