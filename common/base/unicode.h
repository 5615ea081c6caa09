// UTF-8 and UTF-16 as the title-block file may hold them, without any
// platform's help: UTF-8 is the text inside the programs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace titleblock {

// The next character of well-formed UTF-8 at `at`, moving `at` past it;
// nothing, with `at` unchanged, for an overlong form, a surrogate, a value
// beyond U+10FFFF or a broken sequence.
std::optional<char32_t> NextUtf8Character(std::string_view text, std::size_t& at);

void AppendUtf8(std::string& text, char32_t character);

bool IsUtf8(std::string_view text);

// UTF-16 bytes (little or big endian, without their byte order mark) as
// UTF-8. A unit that is no character (a lone surrogate, an odd last byte)
// becomes the byte 0xFF, which no UTF-8 text holds, so that it is found
// again wherever it stands.
std::string Utf8FromUtf16(std::string_view bytes, bool big_endian);

}  // namespace titleblock
