// What the export writes for a drawing, for the tests, the demo and the
// benchmarks to compare a title-block file with.
#pragma once

#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/titleblock_file.h"

namespace titleblock {

// The records an export of `drawing` writes, in the file's order: sheet by
// sheet, text boxes, then single texts, then triple texts.
std::vector<TitleBlockRecord> TitleBlockRecordsOf(const cadsim::Drawing& drawing);

// The bytes of the title-block file the export writes with `records`.
std::string TitleBlockFileWith(const std::vector<TitleBlockRecord>& records);

}  // namespace titleblock
