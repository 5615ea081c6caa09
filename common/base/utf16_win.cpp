#include "common/base/utf16_win.h"

namespace titleblock {

std::optional<std::wstring> WideFromCodePage(UINT code_page, std::string_view text, bool strict) {
  if (text.empty()) return std::wstring{};
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string CodePageFromWide(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring WideFromUtf8(std::string_view text) { return WideFromCodePage(CP_UTF8, text, false).value_or(L""); }

std::string Utf8FromWide(std::wstring_view text) { return CodePageFromWide(CP_UTF8, text); }

}  // namespace titleblock
