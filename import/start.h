#pragma once

#include "common/run/exit_code.h"
#include "common/run/platform.h"

namespace titleblock {

namespace pranmor {
inline constexpr const char* kProgramName = "pranmor";
inline constexpr const char* kProgressCaption = "Castrin";
// The whole program: the drawing connection, then the import run.
ExitCode Main(Platform& platform);
}  // namespace pranmor

}  // namespace titleblock
