#include "common/base/codepage_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/base/codepage.h"

namespace titleblock {

namespace {

// Which code page reads and writes a file without a mark that is not UTF-8,
// by the ANSI code page in force and the system locale's own. Where that is
// 1252 (the native build's code page), a colleague's Windows-1252 file
// "Maß" reads as written, and is written back byte for byte.
TEST(TitleBlockCodePage, IsTheLocalesLegacyCodePageOnAMachineWhoseAnsiCodePageIsUtf8) {
  const struct {
    const char* machine;
    std::uint32_t ansi, locale_ansi, file;
  } cases[] = {
      {"German Windows", 1252, 1252, 1252},
      {"German Windows with UTF-8 for worldwide language support", 65001, 1252, 1252},
      {"Czech Windows", 1250, 1250, 1250},
      {"Czech Windows with UTF-8 for worldwide language support", 65001, 1250, 1250},
      {"a locale of Unicode alone, UTF-8 on", 65001, 0, 65001},
      {"a locale whose own code page is UTF-8", 65001, 65001, 65001},
      {"the ANSI code page set apart from the locale's", 1252, 1250, 1252},
  };
  const std::string colleagues_file = "Ma\xDF";  // Windows-1252
  for (const auto& [machine, ansi, locale_ansi, file] : cases) {
    SCOPED_TRACE(machine);
    EXPECT_EQ(TitleBlockCodePage(ansi, locale_ansi), file);
    if (file == 1252) {
      EXPECT_EQ(Utf8FromAnsi(colleagues_file), "Ma\xC3\x9F");
      EXPECT_EQ(AnsiFromUtf8("Ma\xC3\x9F"), colleagues_file);
    }
  }
}

}  // namespace

}  // namespace titleblock
