// Windows-1252, the code page of a Western European Windows, so that files
// written here read the same as there.
#include <array>
#include <cstdint>

#include "common/base/codepage.h"
#include "common/base/unicode.h"

namespace titleblock {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The five bytes
// the code page leaves undefined stand for the control character of their
// own number, as on Windows.
constexpr std::array<char32_t, 32> kHighControls = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CharacterOf(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> ByteOf(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<unsigned char>(character);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == character) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> AnsiFromUtf8(std::string_view text) {
  std::string ansi;
  ansi.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> character = NextUtf8Character(text, at);
    if (!character) return std::nullopt;
    const std::optional<unsigned char> byte = ByteOf(*character);
    if (!byte) return std::nullopt;
    ansi += static_cast<char>(*byte);
  }
  return ansi;
}

// Every byte of the code page stands for a character.
std::optional<std::string> Utf8FromAnsi(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) AppendUtf8(text, CharacterOf(static_cast<unsigned char>(byte)));
  return text;
}

}  // namespace titleblock
