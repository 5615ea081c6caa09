// The export run: the title-block file written anew from the drawing, one
// record per text box, single-text and triple-text item, sheet by sheet.
#pragma once

#include <string_view>

#include "common/connection.h"
#include "common/error_state.h"
#include "common/platform.h"

namespace zelvik {

inline constexpr std::string_view kCannotWriteMessage = "Ergebnisdatei kann nicht geschrieben werden";

// The rest of Main once the connection is ready. An earlier file is replaced
// only by a complete new one; a file that cannot be written is reported once.
void RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

}  // namespace zelvik
