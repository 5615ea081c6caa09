#include "common/base/utf16_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace titleblock {

namespace {

TEST(Utf16, ConvertsBetweenUtf8AndUtf16) {
  const std::string utf8 = "M\xC3\xBCller \xE2\x8C\x80 \xF0\x9F\x98\x80";
  const std::wstring wide = L"M\u00FCller \u2300 \U0001F600";
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(""), L"");
}

// A strict conversion refuses bytes that stand for no character; the others
// put U+FFFD in their place.
TEST(Utf16, OnlyAStrictConversionRefusesIllFormedBytes) {
  const std::string cut = "M\xC3";
  EXPECT_EQ(WideFromCodePage(CP_UTF8, cut, true), std::nullopt);
  EXPECT_EQ(WideFromCodePage(CP_UTF8, cut, false), std::optional<std::wstring>{L"M\uFFFD"});
  EXPECT_EQ(WideFromUtf8(cut), L"M\uFFFD");
  EXPECT_EQ(WideFromCodePage(1252, "\xE4", true), std::optional<std::wstring>{L"\u00E4"});
  EXPECT_EQ(CodePageFromWide(1252, L"\u00E4"), "\xE4");
}

}  // namespace

}  // namespace titleblock
