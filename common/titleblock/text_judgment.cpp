// Points by block of Unicode, with the few characters of a block that title
// blocks use every day named apart. A file in the ANSI code page read as
// UTF-8 gives one character for each two to four bytes, mostly of blocks far
// from its language ("Maß²" gives NKo, "Ä–" a Baltic letter, "É" and a
// no-break space an IPA letter); a UTF-8 file read in the code page gives two
// to four characters for each one, a letter and signs ("ä" becomes "Ã¤").
// Either wrong reading comes out dearer than the right one.
#include "common/titleblock/text_judgment.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace titleblock {

namespace {

bool OneOf(char32_t c, std::initializer_list<char32_t> set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}
bool In(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// The signs of Latin-1 that technical texts hold: no-break space, §, ©, «,
// ®, °, ±, ², ³, µ, ·, ¹, », ¼, ½, ¾.
bool IsCommonLatin1Sign(char32_t c) {
  return OneOf(c, {0xA0, 0xA7, 0xA9, 0xAB, 0xAE, 0xB0, 0xB1, 0xB2, 0xB3, 0xB5, 0xB7, 0xB9, 0xBB, 0xBC, 0xBD, 0xBE});
}

// The letters of Latin Extended-A that Polish, Czech, Slovak, Hungarian,
// Romanian, Croatian, Slovenian, Turkish and French write; the rest (the
// Baltic and Esperanto letters, among others) are rarer.
bool IsCommonLatinExtendedLetter(char32_t c) {
  return OneOf(c, {
                      0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x10C, 0x10D, 0x10E, 0x10F,  // Ă ă Ą ą Ć ć Č č Ď ď
                      0x110, 0x111, 0x118, 0x119, 0x11A, 0x11B, 0x11E, 0x11F, 0x130, 0x131,  // Đ đ Ę ę Ě ě Ğ ğ İ ı
                      0x139, 0x13A, 0x13D, 0x13E, 0x141, 0x142, 0x143, 0x144, 0x147, 0x148,  // Ĺ ĺ Ľ ľ Ł ł Ń ń Ň ň
                      0x150, 0x151, 0x152, 0x153, 0x154, 0x155, 0x158, 0x159, 0x15A, 0x15B,  // Ő ő Œ œ Ŕ ŕ Ř ř Ś ś
                      0x15E, 0x15F, 0x160, 0x161, 0x162, 0x163, 0x164, 0x165, 0x16E, 0x16F,  // Ş ş Š š Ţ ţ Ť ť Ů ů
                      0x170, 0x171, 0x178, 0x179, 0x17A, 0x17B, 0x17C, 0x17D, 0x17E,  // Ű ű Ÿ Ź ź Ż ż Ž ž
                  });
}

// – — ‘ ’ ‚ “ ” „ • … ‰ ′ ″ ‹ › and the thin and narrow no-break spaces.
bool IsCommonPunctuation(char32_t c) {
  return OneOf(c, {0x2009, 0x2010, 0x2011, 0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022,
                   0x2026, 0x2030, 0x2032, 0x2033, 0x2039, 0x203A, 0x202F});
}

bool IsLetterBeforeMark(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || In(c, 0xC0, 0x24F) || In(c, 0x370, 0x4FF);
}

// Scripts whose letters stand side by side in a word: a letter of one of
// them with another of its script beside it is a word, one alone is rarer.
enum class Script { None, Cyrillic, Armenian, Hebrew, Arabic, Indic, Thai, Other, EastAsian, Hangul };

Script ScriptOf(char32_t c) {
  if (In(c, 0x400, 0x4FF)) return Script::Cyrillic;
  if (In(c, 0x530, 0x58F)) return Script::Armenian;
  if (In(c, 0x590, 0x5FF)) return Script::Hebrew;
  if (In(c, 0x600, 0x6FF)) return Script::Arabic;
  if (In(c, 0x900, 0xDFF)) return Script::Indic;
  if (In(c, 0xE00, 0xE7F)) return Script::Thai;
  if (In(c, 0xE80, 0x1DFF)) return Script::Other;
  // Chinese characters, kana, their punctuation and the full-width forms;
  // beyond the Basic Multilingual Plane the Chinese characters of Extension
  // B and after ("𠮷", "𩸽"), which names and places hold.
  if (In(c, 0x3000, 0x30FF) || In(c, 0x4E00, 0x9FFF) || In(c, 0xFF00, 0xFFEF)) return Script::EastAsian;
  if (In(c, 0x20000, 0x2A6DF) || In(c, 0x2A700, 0x2EE5F) || In(c, 0x2F800, 0x2FA1F) || In(c, 0x30000, 0x323AF))
    return Script::EastAsian;
  if (In(c, 0xAC00, 0xD7AF)) return Script::Hangul;
  return Script::None;
}

int InWordOrAlone(Script script, bool in_word) {
  switch (script) {
    case Script::Cyrillic:
    case Script::Hebrew:
    case Script::Arabic:
    case Script::EastAsian:
      return in_word ? 1 : 3;
    case Script::Hangul:
      return in_word ? 1 : 4;
    case Script::Armenian:
    case Script::Indic:
    case Script::Thai:
      return in_word ? 2 : 6;
    case Script::Other:
      return in_word ? 3 : 8;
    case Script::None:
      break;
  }
  return 0;
}

// Latin-1, the Latin extensions, spacing accents and combining marks.
int PointsOfLatin(char32_t c, char32_t before) {
  if (c <= 0x9F) return 10;  // a control character
  if (c <= 0xBF) return IsCommonLatin1Sign(c) ? 1 : 3;
  if (c <= 0xFF) return OneOf(c, {0xD0, 0xDE, 0xF0, 0xFE, 0xDD, 0xFD}) ? 2 : 1;  // Ð Þ ð þ Ý ý are rarer
  if (c <= 0x17F) return IsCommonLatinExtendedLetter(c) ? 1 : 3;
  if (In(c, 0x218, 0x21B)) return 1;  // Ș ș Ț ț of Romanian
  if (c <= 0x2AF) return 8;           // Latin Extended-B and IPA
  if (c <= 0x2FF) return OneOf(c, {0x2C6, 0x2C7, 0x2D8, 0x2D9, 0x2DA, 0x2DB, 0x2DC, 0x2DD}) ? 3 : 6;
  return IsLetterBeforeMark(before) ? 2 : 8;  // a combining mark
}

// Punctuation, currency, letterlike and technical signs, U+2000 to U+2BFF.
int PointsOfSign(char32_t c) {
  if (c <= 0x206F) return IsCommonPunctuation(c) ? 1 : 4;
  if (c <= 0x209F) return 2;                    // super- and subscripts
  if (c <= 0x20CF) return c == 0x20AC ? 1 : 3;  // currency signs, € every day
  if (c <= 0x214F) return OneOf(c, {0x2103, 0x2109, 0x2113, 0x2116, 0x2122, 0x2126}) ? 1 : 3;  // ℃ ℉ ℓ № ™ Ω
  if (c <= 0x21FF) return 2;                                                                   // number forms, arrows
  if (c <= 0x22FF) return OneOf(c, {0x2205, 0x2206, 0x2212, 0x221A, 0x221E, 0x2248, 0x2260, 0x2264, 0x2265}) ? 1 : 2;
  if (c <= 0x23FF) return c == 0x2300 ? 1 : 3;  // ⌀ among the technical signs
  return 3;                                     // boxes, shapes, ticks
}

struct Block {
  char32_t first, last;
  int points;
};

// The blocks of one score for all their characters; any other is 8.
constexpr Block kBlocks[] = {
    {0x370, 0x3FF, 1},      // Greek letters are the symbols of technical texts, alone too
    {0x500, 0x52F, 8},      // Cyrillic Supplement
    {0x700, 0x8FF, 8},      // Syriac, Thaana, NKo, Samaritan and the like
    {0x1E00, 0x1FFF, 6},    // Vietnamese letters, Greek with accents
    {0x3400, 0x4DBF, 8},    // the rare Chinese characters of Extension A
    {0xE000, 0xF8FF, 10},   // private use
    {0xF900, 0xFAFF, 4},    // compatibility ideographs
    {0xFE00, 0xFE6F, 4},    // variation selectors, small and vertical forms
    {0xFFF0, 0xFFFF, 10},   // specials
    {0x1F000, 0x1FAFF, 2},  // pictographs and emoji, which a code page reads as four signs
    {0xF0000, 0x10FFFF, 10},
};

int PointsOf(char32_t c, char32_t before, char32_t after) {
  if (c < 0x80) return 0;
  if (c < 0x370) return PointsOfLatin(c, before);
  if (const Script script = ScriptOf(c); script != Script::None)
    return InWordOrAlone(script, ScriptOf(before) == script || ScriptOf(after) == script);
  if (In(c, 0x2000, 0x2BFF)) return PointsOfSign(c);
  for (const Block& block : kBlocks)
    if (In(c, block.first, block.last)) return block.points;
  return 8;
}

}  // namespace

// Each character is judged once the one after it has come.
void UnusualnessSum::Add(char32_t character) {
  if (has_current_) {
    points_ += PointsOf(current_, before_, character);
    before_ = current_;
  }
  current_ = character;
  has_current_ = true;
}

std::int64_t UnusualnessSum::Total() const { return points_ + (has_current_ ? PointsOf(current_, before_, U' ') : 0); }

std::int64_t Unusualness(std::u32string_view text) {
  UnusualnessSum sum;
  for (const char32_t character : text) sum.Add(character);
  return sum.Total();
}

}  // namespace titleblock
