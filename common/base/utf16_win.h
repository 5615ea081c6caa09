// UTF-16 for the Windows APIs, which the programs call with UTF-8 texts.
// Ill-formed input becomes U+FFFD rather than failing.
#pragma once

#include <string>
#include <string_view>

namespace titleblock {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace titleblock
