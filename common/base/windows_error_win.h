// A Windows error code in words, and as a Failure of ours.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace titleblock {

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
