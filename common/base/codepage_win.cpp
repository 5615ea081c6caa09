#include <windows.h>

#include "common/base/codepage.h"
#include "common/base/codepage_rule.h"
#include "common/base/utf16_win.h"

namespace titleblock {

namespace {

// Nothing when `flags` hold MB_ERR_INVALID_CHARS and `text` is ill-formed.
std::optional<std::wstring> Widen(UINT code_page, DWORD flags, std::string_view text) {
  if (text.empty()) return std::wstring{};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
  if (length == 0) return std::nullopt;
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), length);
  return wide;
}

std::string Narrow(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(code_page, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(length, '\0');
  WideCharToMultiByte(code_page, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// The ANSI code page, or on a machine whose ANSI code page is UTF-8 the
// system locale's legacy one (TitleBlockCodePage); asked once.
UINT FileCodePage() {
  static const UINT code_page = [] {
    DWORD locale_ansi = 0;
    if (GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&locale_ansi), sizeof locale_ansi / sizeof(wchar_t)) == 0)
      locale_ansi = 0;
    return static_cast<UINT>(TitleBlockCodePage(GetACP(), locale_ansi));
  }();
  return code_page;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) { return Widen(CP_UTF8, 0, text).value_or(L""); }

std::string Utf8FromWide(std::wstring_view text) { return Narrow(CP_UTF8, text); }

// A character the code page lacks comes out of WideCharToMultiByte as a
// default or best-fit character ("ä" as "a" in some code pages) without a
// word; converting back and comparing catches every such case in any code page.
std::optional<std::string> AnsiFromUtf8(std::string_view text) {
  const std::optional<std::wstring> wide = Widen(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  if (!wide) return std::nullopt;
  std::string ansi = Narrow(FileCodePage(), *wide);
  if (Widen(FileCodePage(), 0, ansi) != wide) return std::nullopt;
  return ansi;
}

std::optional<std::string> Utf8FromAnsi(std::string_view bytes) {
  const std::optional<std::wstring> wide = Widen(FileCodePage(), MB_ERR_INVALID_CHARS, bytes);
  if (!wide) return std::nullopt;
  return Utf8FromWide(*wide);
}

}  // namespace titleblock
