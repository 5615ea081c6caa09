// The border between Windows' errors and the programs' Failures: a failed
// HRESULT or a Windows error code becomes a Failure here. The way back, for
// a server, is the stand-in's (cadsim/com_boundary_win.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error_state.h"
#include "common/win_resources_win.h"

namespace titleblock {

// Throws a Failure for a failed `result`: its number is the HRESULT (for
// DISP_E_EXCEPTION the one in `exception`), its description the text the
// callee gave, or else the system's text for the number, and then the
// caller's place. A server's own small error numbers arrive as
// FACILITY_CONTROL codes and become small numbers again.
void ThrowIfFailed(HRESULT result, ExcepInfo* exception = nullptr, const char* file = __builtin_FILE(),
                   int line = __builtin_LINE());

// The system's text for an HRESULT or a Windows error code, on one line;
// "error 0x…" when the system has none.
std::string SystemText(DWORD code);

// Throws a Failure for the Windows error `code`: numbered `number`, by
// default the code as an HRESULT, and described "<what>: <the system's text>"
// with the caller's place.
[[noreturn]] void ThrowWindowsError(DWORD code, std::string_view what, const char* file = __builtin_FILE(),
                                    int line = __builtin_LINE());
[[noreturn]] void ThrowWindowsError(DWORD code, std::int32_t number, std::string_view what,
                                    const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The calling thread's last Windows error, read when it is made, before
// anything else can change it. In `LastError().Throw(..., "cannot open " +
// path)` it is made before the arguments are.
class LastError {
 public:
  LastError() : code_(GetLastError()) {}
  DWORD code() const { return code_; }
  [[noreturn]] void Throw(std::string_view what, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) const {
    ThrowWindowsError(code_, what, file, line);
  }
  [[noreturn]] void Throw(std::int32_t number, std::string_view what, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) const {
    ThrowWindowsError(code_, number, what, file, line);
  }

 private:
  DWORD code_;
};

}  // namespace titleblock
