#include <windows.h>

#include "common/base/codepage.h"
#include "common/base/codepage_rule.h"
#include "common/base/utf16_win.h"

namespace titleblock {

namespace {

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

// A character the code page lacks comes out of WideCharToMultiByte as a
// default or best-fit character ("ä" as "a" in some code pages) without a
// word; converting back and comparing catches every such case in any code page.
std::optional<std::string> AnsiFromUtf8(std::string_view text) {
  const std::optional<std::wstring> wide = WideFromCodePage(CP_UTF8, text, true);
  if (!wide) return std::nullopt;
  std::string ansi = CodePageFromWide(FileCodePage(), *wide);
  if (WideFromCodePage(FileCodePage(), ansi, false) != wide) return std::nullopt;
  return ansi;
}

std::optional<std::string> Utf8FromAnsi(std::string_view bytes) {
  const std::optional<std::wstring> wide = WideFromCodePage(FileCodePage(), bytes, true);
  if (!wide) return std::nullopt;
  return Utf8FromWide(*wide);
}

}  // namespace titleblock
