// UTF-16 for the Windows APIs, which the programs call with UTF-8 texts, and
// the conversions between UTF-16 and a code page that the others are made of.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace titleblock {

// Ill-formed input becomes U+FFFD rather than failing.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// `text` in `code_page` as UTF-16; nothing when `strict` and some of its
// bytes stand for no character there.
std::optional<std::wstring> WideFromCodePage(UINT code_page, std::string_view text, bool strict);
// UTF-16 `text` in `code_page`, with Windows' default or best-fit character
// for one the code page lacks.
std::string CodePageFromWide(UINT code_page, std::wstring_view text);

}  // namespace titleblock
