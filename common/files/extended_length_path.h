// The form of a path that the programs hand to the file functions of
// Windows. A plain path reaches only MAX_PATH (260) UTF-16 units there, with
// its terminating zero, unless a policy that is off by default lifts the
// limit; the extended-length form (\\?\C:\..., \\?\UNC\server\share\...)
// reaches about 32,767 on every Windows, but is taken as it stands: it must
// be absolute, with backslashes only and no "." or ".." among its names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace titleblock {

// The longest path, without its terminating zero, that the plain form reaches.
inline constexpr std::size_t kLongestPlainPath = 259;

// `path` unchanged where the plain form reaches it, or where it is relative
// (the system resolves it against the current folder) or in a device or
// extended form already; else, normalised, in the extended-length form.
// Lengths are counted in the string's own units: UTF-16 on Windows.
std::wstring ExtendedLengthPath(std::wstring_view path);

}  // namespace titleblock
