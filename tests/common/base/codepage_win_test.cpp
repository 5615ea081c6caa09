#include <windows.h>
#include <gtest/gtest.h>

#include "common/base/codepage.h"
#include "common/base/utf16_win.h"

namespace titleblock {

namespace {

TEST(CodepageWindows, TheTestsRunWithWindows1252) { EXPECT_EQ(GetACP(), 1252u); }

TEST(CodepageWindows, ConvertsBetweenUtf8AndUtf16) {
  const std::string utf8 = "M\xC3\xBCller \xE2\x8C\x80 \xF0\x9F\x98\x80";
  const std::wstring wide = L"M\u00FCller \u2300 \U0001F600";
  EXPECT_EQ(WideFromUtf8(utf8), wide);
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(""), L"");
}

}  // namespace

}  // namespace titleblock
