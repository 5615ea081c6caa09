// What the export writes for a drawing, for the tests, the demo and the
// benchmarks to compare a title-block file with.
#pragma once

#include <vector>

#include "cadsim/drawing.h"
#include "common/titleblock_file.h"

namespace titleblock {

// The records an export of `drawing` writes, in the file's order: sheet by
// sheet, text boxes, then single texts, then triple texts.
std::vector<TitleBlockRecord> TitleBlockRecordsOf(const cadsim::Drawing& drawing);

}  // namespace titleblock
