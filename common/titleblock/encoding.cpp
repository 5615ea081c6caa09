#include "common/titleblock/encoding.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/base/codepage.h"
#include "common/base/unicode.h"
#include "common/titleblock/text_judgment.h"

namespace titleblock {

namespace {

bool BeyondAscii(std::string_view bytes) {
  return std::ranges::any_of(bytes, [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// The characters of UTF-8 text, or nothing where it is not well-formed.
std::optional<std::u32string> Utf8Characters(std::string_view bytes) {
  std::u32string text;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> character = NextUtf8Character(bytes, at);
    if (!character) return std::nullopt;
    text += *character;
  }
  return text;
}

}  // namespace

// Both readings are judged over the whole file, so that one odd character
// weighs against all the others. Where they come out even, the file is read
// in the code page, the encoding of the format.
bool ReadsAsUtf8(std::string_view bytes) {
  if (!BeyondAscii(bytes)) return false;
  const std::optional<std::u32string> as_utf8 = Utf8Characters(bytes);
  if (!as_utf8) return false;
  const std::optional<std::string> in_code_page = Utf8FromAnsi(bytes);
  if (!in_code_page) return true;
  const std::optional<std::u32string> as_code_page = Utf8Characters(*in_code_page);
  return !as_code_page || Unusualness(*as_utf8) < Unusualness(*as_code_page);
}

}  // namespace titleblock
