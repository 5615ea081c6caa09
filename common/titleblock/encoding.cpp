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

// Adds the characters of UTF-8 text to `sum`; false where it is not well-formed.
bool AddUtf8(std::string_view bytes, UnusualnessSum& sum) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<char32_t> character = NextUtf8Character(bytes, at);
    if (!character) return false;
    sum.Add(*character);
  }
  return true;
}

// Adds the characters of the bytes in the code page to `sum`, converted
// piece by piece so that the file is never held once more: each piece ends
// after a byte below 0x40, which in no code page of Windows begins or
// continues a character of two bytes. False where some bytes stand for no
// character there.
bool AddInCodePage(std::string_view bytes, UnusualnessSum& sum) {
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  while (!bytes.empty()) {
    std::size_t end = std::min(bytes.size(), kPiece);
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end - 1]) >= 0x40) ++end;
    const std::optional<std::string> text = Utf8FromAnsi(bytes.substr(0, end));
    if (!text || !AddUtf8(*text, sum)) return false;
    bytes.remove_prefix(end);
  }
  return true;
}

// The unusualness of the bytes read as UTF-16 of one byte order without a
// byte order mark; nothing where that reading is no text: a unit that is no
// character, or a control character other than a tab or a line end (a NUL
// among them, which every text of a code page or UTF-8 lacks as well).
std::optional<std::int64_t> Utf16Unusualness(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t at) {
    const auto high = static_cast<unsigned char>(bytes[big_endian ? at : at + 1]);
    const auto low = static_cast<unsigned char>(bytes[big_endian ? at + 1 : at]);
    return static_cast<char32_t>(high << 8 | low);
  };
  UnusualnessSum sum;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    char32_t character = unit(at);
    if (character >= 0xDC00 && character <= 0xDFFF) return std::nullopt;
    if (character >= 0xD800 && character <= 0xDBFF) {
      if (at + 2 >= bytes.size() || unit(at + 2) < 0xDC00 || unit(at + 2) > 0xDFFF) return std::nullopt;
      character = 0x10000 + ((character - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    }
    if (character < 0x20 && character != '\t' && character != '\n' && character != '\r') return std::nullopt;
    sum.Add(character);
  }
  return sum.Total();
}

}  // namespace

// Both readings are judged over the whole file, so that one odd character
// weighs against all the others. Where they come out even, the file is read
// in the code page, the encoding of the format.
bool ReadsAsUtf8(std::string_view bytes) {
  if (!BeyondAscii(bytes)) return false;
  UnusualnessSum as_utf8, as_code_page;
  if (!AddUtf8(bytes, as_utf8)) return false;
  if (!AddInCodePage(bytes, as_code_page)) return true;
  return as_utf8.Total() < as_code_page.Total();
}

std::optional<bool> Utf16BigEndianWithoutMark(std::string_view bytes) {
  const std::optional<std::int64_t> little = Utf16Unusualness(bytes, false), big = Utf16Unusualness(bytes, true);
  if (!little && !big) return std::nullopt;
  return !little || (big && *big < *little);
}

}  // namespace titleblock
