// The border between COM's errors and the programs' Failures: a failed
// HRESULT becomes a Failure here, as a Windows error code does in
// common/windows_error_win.h. The way back, for a server, is the stand-in's
// (cadsim/com_boundary_win.h).
#pragma once

#include <windows.h>

#include "common/automation/com_owners_win.h"
#include "common/base/error_state.h"

namespace titleblock {

// Throws a Failure for a failed `result`: its number is the HRESULT (for
// DISP_E_EXCEPTION the one in `exception`), its description the text the
// callee gave, or else the system's text for the number, and then the
// caller's place. A server's own small error numbers arrive as
// FACILITY_CONTROL codes and become small numbers again.
void ThrowIfFailed(HRESULT result, ExcepInfo* exception = nullptr, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());

}  // namespace titleblock
