#include <windows.h>
#include <gtest/gtest.h>

namespace titleblock {

namespace {

// The code page tests (codepage_test.cpp) expect Windows-1252, as the
// Linux build has it.
TEST(CodepageWindows, TheTestsRunWithWindows1252) { EXPECT_EQ(GetACP(), 1252u); }

}  // namespace

}  // namespace titleblock
