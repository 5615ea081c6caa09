// How much a text looks like the texts of a title block: German, French,
// Polish, Czech and the other languages of Europe in Latin letters, the signs
// of technical drawings (°, ±, ², µ, ⌀, –, …), Greek letters as symbols, and
// words in Cyrillic, Hebrew, Arabic, Chinese, Japanese or Korean. The reader
// judges by it in which encoding a file without a byte order mark was saved.
#pragma once

#include <cstdint>
#include <string_view>

namespace titleblock {

// The unusual in `text`, in points summed over its characters: 0 for ASCII,
// 1 for a character such texts hold every day (ä, é, ł, č, °, ², –, €, α, a
// letter of Cyrillic, Hebrew or Arabic beside another of its script, a
// Chinese character beside another, those beyond the Basic Multilingual
// Plane too), 2 to 6 for rarer ones (a letter of a
// Baltic alphabet, a letter of Cyrillic, Hebrew or Arabic standing alone, a
// spacing accent, a sign such as ¤ or ¶), 8 for characters of scripts and
// blocks that no title block holds (IPA, NKo, Syriac, a combining mark after
// no letter, the rare Chinese characters of Extension A), 10 for a control
// character or a private-use one. Texts of the same characters in two
// encodings are compared by it: the lower sum is the likelier reading.
std::int64_t Unusualness(std::u32string_view text);

// The same sum taken one character at a time, for a text too large to be
// held once more as characters.
class UnusualnessSum {
 public:
  void Add(char32_t character);
  std::int64_t Total() const;

 private:
  char32_t before_ = U' ';
  char32_t current_ = U' ';
  bool has_current_ = false;
  std::int64_t points_ = 0;
};

}  // namespace titleblock
