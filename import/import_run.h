// The import run: every record of the title-block file written back into the
// item of its ID on the sheet of its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/error_state.h"
#include "common/run/connection.h"
#include "common/run/exit_code.h"
#include "common/run/platform.h"
#include "common/titleblock/titleblock_file.h"
#include "import/import_messages.h"
#include "import/record_write.h"

namespace titleblock {

namespace pranmor {

// The rest of Main once the connection is ready. A sheet the drawing lacks,
// a record that cannot be read, a value that cannot be written, a file
// changed between its two readings, a lost connection to the CAD application
// and a call it did not answer within the busy wait stop the run with the
// progress window left open. A record that names no item of the drawing is
// passed over, and the run's end names it. Gives the program's exit code.
ExitCode RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

}  // namespace pranmor

}  // namespace titleblock
