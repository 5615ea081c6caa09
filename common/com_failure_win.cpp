#include "common/com_failure_win.h"

#include <cstdio>
#include <string>

#include "common/automation.h"
#include "common/codepage_win.h"

namespace titleblock {

namespace {

bool IsControlCode(HRESULT result) { return FAILED(result) && HRESULT_FACILITY(result) == FACILITY_CONTROL; }

}  // namespace

void ThrowIfFailed(HRESULT result, ExcepInfo* exception, const char* file, int line) {
  if (SUCCEEDED(result)) return;
  std::string description;
  if (result == DISP_E_EXCEPTION && exception) {
    EXCEPINFO& info = exception->get();
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    if (FAILED(info.scode)) result = info.scode;
    if (info.bstrDescription) description = Utf8FromWide({info.bstrDescription, SysStringLen(info.bstrDescription)});
  }
  if (description.empty()) description = SystemText(static_cast<DWORD>(result));
  const std::int32_t number = IsControlCode(result) ? HRESULT_CODE(result) : static_cast<std::int32_t>(result);
  throw AutomationFailure(number, RaisedAt(std::move(description), file, line));
}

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
