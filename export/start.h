#pragma once

#include "common/platform.h"

namespace titleblock {

namespace zelvik {
inline constexpr const char* kProgramName = "zelvik";
inline constexpr const char* kProgressCaption = "Drimlok";
// The whole program: the drawing connection, then the export run.
void Main(Platform& platform);
}  // namespace zelvik

}  // namespace titleblock
