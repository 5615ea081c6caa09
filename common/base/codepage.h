// The one conversion between the UTF-8 texts inside the programs and the
// system's ANSI code page, in which the title-block file keeps its texts.
// Windows uses the machine's own code page; elsewhere it is Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace titleblock {

// `text` in the ANSI code page; nothing when one of its characters has no
// place there (or `text` is not well-formed UTF-8), never a stand-in character.
std::optional<std::string> AnsiFromUtf8(std::string_view text);

// Text in the ANSI code page as UTF-8; nothing when some of its bytes stand
// for no character there, never a stand-in character.
std::optional<std::string> Utf8FromAnsi(std::string_view bytes);

}  // namespace titleblock
