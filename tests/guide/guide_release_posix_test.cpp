// What the release ships beside the programs says what the build does: the
// list of changes (docs/Aenderungen.md) begins with the version of project()
// in CMakeLists.txt, each version once and the newest first, and the guide
// names each Start-menu entry of the installer package (tools/installer.wxs)
// as the Start menu shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace titleblock {

namespace {

const std::filesystem::path kSourceDir = GUIDE_TEST_SOURCE_DIR;

std::string SourceFile(const std::string& path) {
  std::ifstream file(kSourceDir / path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

using Version = std::tuple<int, int, int>;

Version VersionOf(const std::smatch& match) { return {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])}; }

std::string Text(const Version& version) {
  return std::to_string(std::get<0>(version)) + "." + std::to_string(std::get<1>(version)) + "." +
         std::to_string(std::get<2>(version));
}

struct VersionEntry {
  Version version;
  int items = 0;  // lines "- ..." under its heading
};

std::vector<VersionEntry> VersionsOfTheChanges() {
  std::istringstream changes(SourceFile("docs/Aenderungen.md"));
  const std::regex heading(R"(^## Version (\d+)\.(\d+)\.(\d+)$)");
  std::vector<VersionEntry> entries;
  for (std::string line; std::getline(changes, line);) {
    std::smatch match;
    if (std::regex_match(line, match, heading))
      entries.push_back({VersionOf(match)});
    else if (line.starts_with("- ") && !entries.empty())
      ++entries.back().items;
  }
  return entries;
}

TEST(GuideRelease, TheChangesBeginWithTheProjectsVersionAndGoBackFromThere) {
  const std::string cmake = SourceFile("CMakeLists.txt");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(zelvik VERSION (\d+)\.(\d+)\.(\d+))")));
  const Version project = VersionOf(match);

  const std::vector<VersionEntry> entries = VersionsOfTheChanges();
  ASSERT_FALSE(entries.empty()) << "docs/Aenderungen.md has no heading \"## Version a.b.c\"";
  EXPECT_EQ(Text(entries.front().version), Text(project))
      << "docs/Aenderungen.md does not begin with the version of project() in CMakeLists.txt";
  for (std::size_t index = 0; index < entries.size(); ++index) {
    SCOPED_TRACE(Text(entries[index].version));
    EXPECT_GT(entries[index].items, 0) << "a version without a change";
    if (index > 0) {
      EXPECT_LT(entries[index].version, entries[index - 1].version) << "not below the version above it";
    }
  }
}

TEST(GuideRelease, TheGuideNamesEachStartMenuEntryOfThePackage) {
  const std::string installer = SourceFile("tools/installer.wxs");
  const std::string guide = SourceFile("docs/Anleitung.md");
  // A name is "short|long" or one name for both; the Start menu shows the long one.
  const std::regex shortcut(R"re(<Shortcut\b[^>]*\bName="(?:[^"|]*\|)?([^"|]+)")re");
  int shortcuts = 0;
  for (std::sregex_iterator it(installer.begin(), installer.end(), shortcut), end; it != end; ++it, ++shortcuts) {
    const std::string quoted = "„" + (*it)[1].str() + "“";
    EXPECT_NE(guide.find(quoted), std::string::npos) << "the guide does not name the Start-menu entry " << quoted;
  }
  EXPECT_EQ(shortcuts, 3) << "tools/installer.wxs has not one shortcut for each program and the guide";
}

}  // namespace

}  // namespace titleblock
