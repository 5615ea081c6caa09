// The border between HRESULTs and the programs' Failures: a failed HRESULT
// becomes a Failure here. The way back, for a server, is the stand-in's
// (cadsim/com_boundary_win.h).
#pragma once

#include <windows.h>

#include "common/com_resources_win.h"
#include "common/error_state.h"

// Throws a Failure for a failed `result`: its number is the HRESULT (for
// DISP_E_EXCEPTION the one in `exception`), its description the text the
// callee gave, or else the system's text for the number. A server's own small
// error numbers arrive as FACILITY_CONTROL codes and become small numbers again.
void ThrowIfFailed(HRESULT result, ExcepInfo* exception = nullptr);
