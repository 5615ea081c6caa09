// The user guide (docs/Anleitung.md) and the programs say the same: every
// message either program can show is in the guide's list of messages, and the
// list holds no message the programs lack. Each message is built here by the
// programs' own function or constant, with the guide's placeholders
// (<Pfad>, <Blatt>, <ID>, <n>) as its arguments.
//
// A new message: one heading in the guide's list, one entry in kMessages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/desktop/one_run.h"
#include "common/run/connection.h"
#include "export/export_messages.h"
#include "import/import_messages.h"

namespace titleblock {

namespace {

const std::filesystem::path kSourceDir = GUIDE_TEST_SOURCE_DIR;

struct Message {
  std::string name;  // the function or constant of the programs that gives it
  std::string text;  // as the guide writes it
};

// A number argument shown as the guide's placeholder.
std::string WithPlaceholder(std::string text, const std::string& number, const std::string& placeholder) {
  const auto at = text.find(number);
  EXPECT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(number, at + 1), std::string::npos) << text;
  return at == std::string::npos ? text : text.replace(at, number.size(), placeholder);
}

// `applied`: whether any record was applied.
std::string PassedOverText(bool applied) {
  const pranmor::PassedOver first{
      .why = pranmor::PassedOver::Why::IdNotOnSheet, .line = 42, .id = "<ID>", .sheet_name = "<Blatt>"};
  return WithPlaceholder(
      WithPlaceholder(WithPlaceholder(pranmor::PassedOverMessage(3, 4711, applied, {first}), "4711", "<m>"), "3",
                      "<n>"),
      "42", "<n>");
}

const std::vector<Message> kMessages = {
    {"kNoConnectionMessage", std::string{kNoConnectionMessage}},
    {"kCannotWriteMessage", std::string{zelvik::kCannotWriteMessage}},
    {"kNoPathMessage", std::string{pranmor::kNoPathMessage}},
    {"OpenMessage", pranmor::OpenMessage("<Pfad>")},
    {"LineMessage", WithPlaceholder(pranmor::LineMessage("<Pfad>", 4711), "4711", "<n>")},
    {"SheetMessage", pranmor::SheetMessage("<Blatt>")},
    {"WorkbookMessage", pranmor::WorkbookMessage("<Pfad>", "<Art>")},
    {"NoTextMessage", pranmor::NoTextMessage("<Pfad>")},
    {"KeptWorkbookMessage", zelvik::KeptWorkbookMessage("<Pfad>", "<Art>")},
    {"KeptFileMessage", WithPlaceholder(zelvik::KeptFileMessage("<Datei>", 4711), "4711", "<n>")},
    {"WriteMessage", pranmor::WriteMessage("<ID>", "<Blatt>", true)},
    {"WriteMessage", pranmor::WriteMessage("<ID>", "<Blatt>", false)},
    {"kConnectionLostMessage", std::string{zelvik::kConnectionLostMessage}},
    {"LeftOutMessage",
     WithPlaceholder(zelvik::LeftOutMessage(4711, {{.id = "<ID>", .sheet_name = "<Blatt>"}}), "4711", "<n>")},
    {"LeftOutMessage",
     zelvik::LeftOutMessage(0, {{.what = zelvik::LeftOut::What::RestOfSheet, .sheet_name = "<Blatt>"}})},
    {"KeptValuesMessage", pranmor::KeptValuesMessage("<ID>", "<Blatt>", {"<Werte>"}, true)},
    {"KeptValuesMessage", pranmor::KeptValuesMessage("<ID>", "<Blatt>", {"<Werte>"}, false)},
    {"ConnectionLostMessage", WithPlaceholder(pranmor::ConnectionLostMessage(4711), "4711", "<n>")},
    {"ChangedFileMessage", pranmor::ChangedFileMessage("<Pfad>")},
    {"PassedOverMessage", PassedOverText(true)},
    {"PassedOverMessage", PassedOverText(false)},
    {"AnotherRunMessage", AnotherRunMessage("<Programm>")},
    {"AnotherRunMessage", AnotherRunMessage("")},
    {"kNoAnswerMessage", std::string{zelvik::kNoAnswerMessage}},
    {"NoAnswerMessage", WithPlaceholder(pranmor::NoAnswerMessage(4711), "4711", "<n>")},
    {"NoAnswerInWriteMessage",
     WithPlaceholder(pranmor::NoAnswerInWriteMessage(4711, "<ID>", "<Blatt>"), "4711", "<n>")},
    {"NoAnswerInPartlyWrittenMessage",
     WithPlaceholder(pranmor::NoAnswerInPartlyWrittenMessage(4711, "<ID>", "<Blatt>"), "4711", "<n>")},
    {"kCancelledMessage", std::string{zelvik::kCancelledMessage}},
    {"CancelledMessage", WithPlaceholder(pranmor::CancelledMessage(4711), "4711", "<n>")},
    {"NewFileKeptMessage", zelvik::NewFileKeptMessage("<Pfad>", "C:\\<Name>")},
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The headings "### `message`" of the guide's section "## Meldungen".
std::vector<std::string> GuideMessages() {
  std::istringstream guide(ReadFile(kSourceDir / "docs/Anleitung.md"));
  const std::regex heading("^### `(.+)`$");
  std::vector<std::string> messages;
  bool in_list = false;
  for (std::string line; std::getline(guide, line);) {
    if (line.starts_with("## ")) in_list = line == "## Meldungen";
    std::smatch match;
    if (in_list && std::regex_match(line, match, heading)) messages.push_back(match[1]);
  }
  return messages;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(GuideMessages, EveryMessageOfTheProgramsIsInTheGuide) {
  const std::vector<std::string> listed = GuideMessages();
  ASSERT_FALSE(listed.empty()) << "the guide has no list of messages under \"## Meldungen\"";
  for (const Message& message : kMessages)
    EXPECT_TRUE(Contains(listed, message.text)) << message.name << " is not in the guide: " << message.text;
}

TEST(GuideMessages, TheGuideListsNoMessageTheProgramsLack) {
  std::vector<std::string> shown;
  shown.reserve(std::size(kMessages));
  for (const Message& message : kMessages) shown.push_back(message.text);
  for (const std::string& listed : GuideMessages())
    EXPECT_TRUE(Contains(shown, listed)) << "the guide lists a message no program shows: " << listed;
}

// Messages belong to the runs, which are portable code: they are the
// constants k…Message and the functions …Message() of the sources without a
// platform suffix, in every folder below common/, export/ and import/, and a
// message box is only ever shown with one of them. A message that the table
// above lacks is caught here; so is a walk that misses a folder, as then a
// message of the table is declared in none of the sources read.
TEST(GuideMessages, TheTableHoldsEveryMessageOfTheSources) {
  std::set<std::string> in_table;
  for (const Message& message : kMessages) in_table.insert(message.name);
  const std::regex declaration(
      R"((?:constexpr\s+std::string_view\s+(k\w*Message)\s*=)|(?:std::string\s+(\w*Message)\s*\())");
  const std::regex literal_message(R"(ShowMessage\(\s*")");
  std::set<std::string> declared;
  for (const char* folder : {"common", "export", "import"}) {
    int messages_in_folder = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / folder)) {
      const auto extension = entry.path().extension();
      const std::string stem = entry.path().stem().string();
      if (extension != ".h" && extension != ".cpp") continue;
      if (stem.ends_with("_win") || stem.ends_with("_posix")) continue;
      const std::string source = ReadFile(entry.path());
      for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
        const std::string name = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        ++messages_in_folder;
        declared.insert(name);
        EXPECT_TRUE(in_table.contains(name))
            << entry.path() << " declares the message " << name << ", which the guide test's table lacks";
      }
      EXPECT_FALSE(std::regex_search(source, literal_message))
          << entry.path() << " shows a message text written in place; give it a name (k…Message)";
    }
    EXPECT_GT(messages_in_folder, 0) << "no message read in " << kSourceDir / folder;
  }
  for (const std::string& name : in_table)
    EXPECT_TRUE(declared.contains(name)) << name << " is declared in none of the sources read";
}

}  // namespace

}  // namespace titleblock
