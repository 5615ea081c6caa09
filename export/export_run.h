// The export run: the title-block file written anew from the drawing, one
// record per text box, single-text and triple-text item, sheet by sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/error_state.h"
#include "common/run/connection.h"
#include "common/run/exit_code.h"
#include "common/run/platform.h"
#include "export/export_messages.h"

namespace titleblock {

namespace zelvik {

// Where an earlier file that held values the drawing does not is kept.
std::string KeptPath(const std::string& path);

// The rest of Main once the connection is ready. An earlier file is replaced
// only by a complete new one; a file that cannot be written is reported once.
// A workbook at the path is never replaced. An earlier file that holds values
// the drawing does not is kept beside the new one (KeptPath).
// A lost connection to the CAD application, or a call it did not answer
// within the busy wait, stops the run at once, with the earlier file as it
// was; items that could not be read are reported at the end. Gives the
// program's exit code.
ExitCode RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

}  // namespace zelvik

}  // namespace titleblock
