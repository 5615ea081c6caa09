// Stringhelper: the two text routines both programs share. Both compare
// characters exactly (bytes of UTF-8, so a character never matches part of another).
#pragma once

#include <string>
#include <string_view>

namespace titleblock {

// Splits `text` at the first `separator`: `before` gets what stands before it,
// `after` what follows. Gives false, with both outputs empty, when the
// separator does not occur (or is empty). `text` may be the same variable as
// either output.
bool SplitAtFirst(const std::string& text, std::string& before, std::string& after, std::string_view separator);

// The text before the last `separator`; the text unchanged when there is none
// (or the separator is empty).
std::string CutAtLast(std::string_view text, std::string_view separator);

}  // namespace titleblock
