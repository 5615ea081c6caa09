// Which code page the title-block file's texts take where the file has no
// byte order mark and is not UTF-8: the system's ANSI code page, except on a
// machine where that is UTF-8 itself ("Unicode UTF-8 für die weltweite
// Sprachunterstützung", code page 65001). There the system locale's legacy
// ANSI code page (1252 for German) takes its place, so that a file passes
// unchanged between machines with and without that option.
#pragma once

#include <cstdint>

namespace titleblock {

inline constexpr std::uint32_t kUtf8CodePage = 65001;

// `ansi`: the ANSI code page in force (GetACP); `locale_ansi`: the system
// locale's own ANSI code page, 0 when it has none (a locale of Unicode alone),
// which leaves the ANSI code page as it is.
std::uint32_t TitleBlockCodePage(std::uint32_t ansi, std::uint32_t locale_ansi);

}  // namespace titleblock
