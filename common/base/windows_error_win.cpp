#include "common/base/windows_error_win.h"

#include <cstdio>
#include <string>

#include "common/base/error_state.h"
#include "common/base/utf16_win.h"

namespace titleblock {

std::string SystemText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? buffer : L"", length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (!text.empty()) return Utf8FromWide(text);
  char number[32];
  std::snprintf(number, sizeof number, "error 0x%08lX", static_cast<unsigned long>(code));
  return number;
}

void ThrowWindowsError(DWORD code, std::string_view what, const char* file, int line) {
  ThrowWindowsError(code, code != ERROR_SUCCESS ? HRESULT_FROM_WIN32(code) : E_FAIL, what, file, line);
}

void ThrowWindowsError(DWORD code, std::int32_t number, std::string_view what, const char* file, int line) {
  Fail(number, std::string{what} + ": " + SystemText(code), file, line);
}

}  // namespace titleblock
