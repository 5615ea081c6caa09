// What the export writes for a drawing, for the tests, the demo and the
// benchmarks to compare a title-block file with, and what a reader takes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/files/file_system.h"
#include "common/titleblock/titleblock_file.h"

namespace titleblock {

// The header line the export writes first.
inline const std::string kHeader = "\"TextboxID\",\"Type\",\"Sheetname\",\"Value\"\r\n";

// One record's line as the export writes it: the ID, the sheet's name and the
// value in quotes, a quote among them doubled, the type code bare, then CR LF.
std::string RecordLine(const std::string& id, std::int32_t type, const std::string& sheet, const std::string& value);
std::string RecordLine(const TitleBlockRecord& record);

// The records an export of `drawing` writes, in the file's order: sheet by
// sheet, text boxes, then single texts, then triple texts.
std::vector<TitleBlockRecord> TitleBlockRecordsOf(const cadsim::Drawing& drawing);

// The bytes of the title-block file the export writes with `records`.
std::string TitleBlockFileWith(const std::vector<TitleBlockRecord>& records);

// The records of the file at `path` as the import reads them: the header,
// where there is one, passed over, then every record until the end.
std::vector<TitleBlockRecord> ReadBack(FileSystem& files, const std::string& path);

}  // namespace titleblock
