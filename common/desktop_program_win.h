// What both programs do around their Main: COM and the busy wait for the
// thread, one run at a time in the session, and a program that lives while
// its progress window is open.
#pragma once

#include "common/platform.h"

namespace titleblock {

// Runs `main` once as the program `program_name`, whose progress window is
// captioned `progress_caption`; gives the program's exit code.
int RunDesktopProgram(const char* program_name, const char* progress_caption, void (&main)(Platform&));

}  // namespace titleblock
