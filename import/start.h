#pragma once

#include "common/platform.h"

namespace titleblock {

namespace pranmor {
inline constexpr const char* kProgramName = "pranmor";
inline constexpr const char* kProgressCaption = "Castrin";
// The whole program: the drawing connection, then the import run.
void Main(Platform& platform);
}  // namespace pranmor

}  // namespace titleblock
