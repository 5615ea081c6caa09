// The tests run with Windows-1252 as the ANSI code page: the code page of the
// native build, and the one wine gives the German locale the tests start it in.
#include "common/base/codepage.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace {

TEST(Codepage, WritesEveryCharacterOfTheCodePageAsItsByte) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Blatt 1, \"x\"\r\n\t", "Blatt 1, \"x\"\r\n\t"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
      {"\xE2\x82\xAC \xC5\xB8 \xE2\x80\x9E\xE2\x80\x9C \xC2\xB0 \xC3\xBF", "\x80 \x9F \x84\x93 \xB0 \xFF"},
  };
  for (const auto& [utf8, ansi] : cases) {
    EXPECT_EQ(AnsiFromUtf8(utf8), ansi) << utf8;
    EXPECT_EQ(Utf8FromAnsi(ansi), utf8) << utf8;
  }
}

TEST(Codepage, TellsWhenATextDoesNotFit) {
  for (const std::string text : {"\xE2\x8C\x80",          // U+2300 diameter sign
                                 "\xCE\xA9", "\xCE\x94",  // Greek capitals
                                 "\xE6\xBC\xA2",          // CJK
                                 "\xF0\x9F\x98\x80",      // beyond the basic plane
                                 "\xC2\x80",              // a control character the code page lacks
                                 "a \xE2\x8C\x80 b",      // among characters that fit
                                 "\xE4",                  // not UTF-8: a code page byte
                                 "\xC0\x80", "\xED\xA0\x80", "\xE2\x8C", "\xF4\x90\x80\x80"})
    EXPECT_EQ(AnsiFromUtf8(text), std::nullopt) << testing::PrintToString(text);
}

TEST(Codepage, EveryByteComesBackAsItWas) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    EXPECT_EQ(AnsiFromUtf8(Utf8FromAnsi(ansi).value()), ansi) << byte;
  }
}

}  // namespace

}  // namespace titleblock
