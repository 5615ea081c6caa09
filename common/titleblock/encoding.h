#pragma once

#include <optional>
#include <string_view>

namespace titleblock {

// Whether the bytes of a file without a byte order mark are read as UTF-8,
// else in the ANSI code page: when they are well-formed UTF-8, hold a byte
// beyond ASCII, and their characters as UTF-8 are, summed over the whole
// file, less unusual in a title block (Unusualness) than their characters in
// the code page. So "Maß²" or "Ä–Nr." in the code page, whose bytes are
// UTF-8 for NKo or a Baltic letter, stay in the code page, and "Gebäude" in
// UTF-8 stays UTF-8 beside a Hebrew letter that stands alone.
bool ReadsAsUtf8(std::string_view bytes);

// A file without a byte order mark that holds a NUL byte is UTF-16 where a
// byte order reads it as text (the likelier one where both do), and else no
// text at all.
std::optional<bool> Utf16BigEndianWithoutMark(std::string_view bytes);

}  // namespace titleblock
