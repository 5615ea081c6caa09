// Any bytes as a title-block file. Both passes of the import, reading until
// the end, must end; whatever a read accepts must come back the same from a
// file the writer writes of it.
#include <cstdlib>
#include <vector>

#include "common/titleblock_file.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr char kPath[] = "fuzz.xls";

// Every read consumes input, the failing ones too; more reads than bytes
// would mean one did not.
template <class Read>
void ReadToTheEnd(TitleBlockReader& reader, std::size_t size, Read read) {
  for (std::size_t reads = 0; !reader.AtEnd(); ++reads) {
    if (reads > size) std::abort();
    try {
      read();
    } catch (const Failure&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFileSystem files;
  files.files[kPath] = std::string(reinterpret_cast<const char*>(data), size);
  TitleBlockReader reader(files);

  reader.Open(kPath);
  std::string scratch;
  ReadToTheEnd(reader, size, [&] { reader.ReadTextFields(scratch, scratch, scratch, scratch); });
  reader.Close();

  reader.Open(kPath);
  std::vector<TitleBlockRecord> records;
  ReadToTheEnd(reader, size, [&] {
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
