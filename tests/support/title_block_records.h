// What the export writes for a drawing, for the tests, the demo and the
// benchmarks to compare a title-block file with, and what a reader takes back.
#pragma once

#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/file_system.h"
#include "common/titleblock_file.h"

namespace titleblock {

// The records an export of `drawing` writes, in the file's order: sheet by
// sheet, text boxes, then single texts, then triple texts.
std::vector<TitleBlockRecord> TitleBlockRecordsOf(const cadsim::Drawing& drawing);

// The bytes of the title-block file the export writes with `records`.
std::string TitleBlockFileWith(const std::vector<TitleBlockRecord>& records);

// The records of the file at `path` as the import reads them: the header,
// where there is one, passed over, then every record until the end.
std::vector<TitleBlockRecord> ReadBack(FileSystem& files, const std::string& path);

}  // namespace titleblock
