#pragma once

#include "common/run/exit_code.h"
#include "common/run/platform.h"

namespace titleblock {

namespace zelvik {
inline constexpr const char* kProgramName = "zelvik";
inline constexpr const char* kProgressCaption = "Drimlok";
// The whole program: the drawing connection, then the export run.
ExitCode Main(Platform& platform);
}  // namespace zelvik

}  // namespace titleblock
