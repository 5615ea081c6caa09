#include "export/export_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cadsim/drawing.h"
#include "common/automation/cad_model.h"
#include "common/run/connection.h"
#include "common/titleblock/titleblock_file.h"
#include "export/start.h"
#include "tests/support/fake_platform.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace zelvik {
namespace {

using Texts = std::vector<std::string>;
using cadsim::Drawing;
using cadsim::Fault;
using cadsim::Sheet;
using cadsim::SingleText;
using cadsim::TextBox;
using cadsim::TripleText;

const std::string kFullName = "D:\\Zeichnungen\\Rahmen.dft";
const std::string kPath = "D:\\Zeichnungen\\Rahmen.xls";
const std::string kMessage{kCannotWriteMessage};

// Remembers whether the progress window was still there when a message came.
class OrderedPlatform : public FakePlatform {
 public:
  std::vector<bool> window_open_at_message;
  void ShowMessage(const std::string& text) override {
    window_open_at_message.push_back(window != nullptr);
    FakePlatform::ShowMessage(text);
  }
};

// One run of zelvik against an in-memory drawing.
struct Export {
  explicit Export(Drawing drawing) : application(std::move(drawing)) { platform.application = application.Root(); }

  ExitCode Run() { return Main(platform); }

  // The calls after those of the drawing connection, which ends by reading the full name.
  Texts RunCalls() const {
    const Texts all = application.CallTexts();
    const auto connected = std::find(all.begin(), all.end(), "document get 9");
    return connected == all.end() ? Texts{} : Texts(connected + 1, all.end());
  }

  // Each ProgressView.Advance as "done id": its bar value, then its ID.
  Texts Advances() const {
    Texts advances;
    const Texts& log = platform.window_log;
    for (std::size_t at = 1; at < log.size(); ++at) {
      const std::string caption = "SetTxtBoxCaption ";
      const std::string value = "SetBarValue ";
      if (log[at].starts_with(caption) && log[at - 1].starts_with(value))
        advances.push_back(log[at - 1].substr(value.size()) + " " + log[at].substr(caption.size()));
    }
    return advances;
  }

  bool WindowCreated() const { return std::ranges::find(platform.window_log, "create") != platform.window_log.end(); }

  cadsim::Application application;
  OrderedPlatform platform;
};

Drawing WithSheets(std::vector<Sheet> sheets) { return Drawing{.full_name = kFullName, .sheets = std::move(sheets)}; }

// Two sheets with two items of each kind, every ID and value different from
// the others on its sheet and every value naming its sheet, so that a record
// made of parts of two items or two sheets matches no item.
Drawing TwoFullSheets() {
  std::vector<Sheet> sheets;
  for (const std::string name : {"Blatt 1", "Blatt 2"}) {
    Sheet sheet{.name = name};
    for (const std::string n : {"1", "2"}) {
      sheet.text_boxes.push_back(TextBox{.id = "T" + n, .text = "Kasten " + n + " " + name});
      sheet.single_texts.push_back(SingleText{.id = "S" + n, .text = "Einzel " + n + " " + name});
      sheet.triple_texts.push_back(TripleText{.id = "Q" + n, .texts = {"a" + n, "b" + n, "c" + n + " " + name}});
    }
    sheets.push_back(sheet);
  }
  return WithSheets(sheets);
}

// The records of a file written by the export; a line that is neither the
// header nor a record fails the test.
std::vector<TitleBlockRecord> Records(const std::string& file) {
  static const std::regex record_line{R"re("([^"]*)",(\d+),"([^"]*)","([^"]*)")re"};
  std::vector<TitleBlockRecord> records;
  if (file.empty()) return records;
  EXPECT_TRUE(file.starts_with(kHeader)) << file;
  EXPECT_TRUE(file.ends_with("\r\n")) << file;
  std::size_t at = std::min(kHeader.size(), file.size());
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    std::smatch fields;
    if (std::regex_match(line, fields, record_line))
      records.push_back(
          TitleBlockRecord{.id = fields[1], .type = std::stoi(fields[2]), .sheet_name = fields[3], .value = fields[4]});
    else
      ADD_FAILURE() << "not a record: " << line;
    at = end + 2;
  }
  return records;
}

std::string Where(const std::string& sheet, const std::string& id) { return sheet + "/" + id; }

// The records of every item of the drawing, in the export's order, but those
// named in `passed_over` as "sheet/ID".
std::vector<TitleBlockRecord> RecordsOf(const Drawing& drawing, const std::set<std::string>& passed_over = {}) {
  std::vector<TitleBlockRecord> records;
  auto add = [&](const Sheet& sheet, const std::string& id, std::int32_t type, const std::string& value) {
    if (!passed_over.contains(Where(sheet.name, id)))
      records.push_back(TitleBlockRecord{.id = id, .type = type, .sheet_name = sheet.name, .value = value});
  };
  for (const Sheet& sheet : drawing.sheets) {
    for (const TextBox& box : sheet.text_boxes) add(sheet, box.id, TypeTextBox, box.text);
    for (const SingleText& item : sheet.single_texts) add(sheet, item.id, TypeSingleText, item.text);
    for (const TripleText& item : sheet.triple_texts)
      add(sheet, item.id, TypeTripleText, item.texts[0] + "@@" + item.texts[1] + "@@" + item.texts[2]);
  }
  return records;
}

// Every record is one item of the drawing exactly: its ID, its kind, its own
// sheet and its own value.
void ExpectEveryRecordIsAnItem(const std::string& file, const Drawing& drawing) {
  const std::vector<TitleBlockRecord> items = RecordsOf(drawing);
  for (const TitleBlockRecord& record : Records(file))
    EXPECT_NE(std::ranges::find(items, record), items.end())
        << "a record of no item: " << record.id << "," << record.type << "," << record.sheet_name << ","
        << record.value;
}

TEST(ExportRun, MakesTheCallsOfOneSheetAndOneItemOfEachKindInOrder) {
  Export run{WithSheets({Sheet{.name = "Blatt 1",
                               .text_boxes = {TextBox{.id = "T1", .text = "x"}},
                               .single_texts = {SingleText{.id = "S1", .text = "y"}},
                               .triple_texts = {TripleText{.id = "Q1", .texts = {"a", "b", "c"}}}}})};
  run.Run();
  EXPECT_EQ(run.RunCalls(), (Texts{
                                // counting
                                "document get 4197",
                                "sheets as SheetCollection",
                                "sheets enumerate",
                                "sheets next",
                                "sheet:Blatt 1 as DrawingSheet",
                                "sheet:Blatt 1 get 8193",
                                "textboxes:Blatt 1 call Count",
                                "sheet:Blatt 1 get 6147",
                                "singletexts:Blatt 1 call Count",
                                "sheet:Blatt 1 get 22530",
                                "tripletexts:Blatt 1 call Count",
                                "sheets next",
                                // writing
                                "document get 4197",
                                "sheets as SheetCollection",
                                "sheets enumerate",
                                "sheets next",
                                "sheet:Blatt 1 as DrawingSheet",
                                "sheet:Blatt 1 get 106",
                                "sheet:Blatt 1 get 8193",
                                "textboxes:Blatt 1 enumerate",
                                "textboxes:Blatt 1 next",
                                "textbox:Blatt 1/T1 as TextBoxItem",
                                "textbox:Blatt 1/T1 get 16487",
                                "textbox:Blatt 1/T1 get 31",
                                "textboxes:Blatt 1 next",
                                "sheet:Blatt 1 get 6147",
                                "singletexts:Blatt 1 enumerate",
                                "singletexts:Blatt 1 next",
                                "singletext:Blatt 1/S1 as SingleTextItem",
                                "singletext:Blatt 1/S1 get 4199",
                                "singletext:Blatt 1/S1 get 7",
                                "singletexts:Blatt 1 next",
                                "sheet:Blatt 1 get 22530",
                                "tripletexts:Blatt 1 enumerate",
                                "tripletexts:Blatt 1 next",
                                "tripletext:Blatt 1/Q1 as TripleTextItem",
                                "tripletext:Blatt 1/Q1 get 4199",
                                "tripletext:Blatt 1/Q1 get 35",
                                "tripletext:Blatt 1/Q1 get 36",
                                "tripletext:Blatt 1/Q1 get 37",
                                "tripletexts:Blatt 1 next",
                                "sheets next",
                            }));
}

TEST(ExportRun, WritesThreeSheetsSheetBySheetAndAdvancesAfterEachRecord) {
  std::vector<Sheet> sheets;
  for (const std::string name : {"Blatt 1", "Blatt 2", "Blatt 3"})
    sheets.push_back(Sheet{.name = name,
                           .text_boxes = {TextBox{.id = "T1", .text = "Titel " + name}},
                           .triple_texts = {TripleText{.id = "Q1", .texts = {"A", "B", "C"}}}});
  Export run{WithSheets(sheets)};
  run.Run();

  EXPECT_EQ(run.platform.file_system.files.at(kPath), kHeader +
                                                          "\"T1\",2004510816,\"Blatt 1\",\"Titel Blatt 1\"\r\n"
                                                          "\"Q1\",77832960,\"Blatt 1\",\"A@@B@@C\"\r\n"
                                                          "\"T1\",2004510816,\"Blatt 2\",\"Titel Blatt 2\"\r\n"
                                                          "\"Q1\",77832960,\"Blatt 2\",\"A@@B@@C\"\r\n"
                                                          "\"T1\",2004510816,\"Blatt 3\",\"Titel Blatt 3\"\r\n"
                                                          "\"Q1\",77832960,\"Blatt 3\",\"A@@B@@C\"\r\n");
  EXPECT_EQ(run.Advances(), (Texts{"1 T1", "2 Q1", "3 T1", "4 Q1", "5 T1", "6 Q1"}));
  const Texts& log = run.platform.window_log;
  EXPECT_NE(std::ranges::find(log, "SetBarMaximum 6"), log.end());
  EXPECT_EQ(log.front(), "create");
  EXPECT_EQ(log.back(), "remove");
  EXPECT_EQ(std::ranges::count(log, "Hide"), 0);
  EXPECT_TRUE(run.platform.messages.empty());
}

TEST(ExportRun, ASingleTextItemGetsItsOwnTypeCode) {
  Export run{WithSheets({Sheet{.name = "Blatt 1", .single_texts = {SingleText{.id = "S1", .text = "1:50"}}}})};
  run.Run();
  EXPECT_EQ(run.platform.file_system.files.at(kPath), kHeader + "\"S1\",384307874,\"Blatt 1\",\"1:50\"\r\n");
  EXPECT_EQ(run.Advances(), (Texts{"1 S1"}));
}

struct EmptyCase {
  std::string name;
  Drawing drawing;
};

void PrintTo(const EmptyCase& empty, std::ostream* out) { *out << empty.name; }

class ExportRunDrawingWithoutItems : public testing::TestWithParam<EmptyCase> {};

TEST_P(ExportRunDrawingWithoutItems, LeavesAFileOfZeroBytesInPlaceOfTheEarlierOneWithoutWindowOrMessage) {
  Export run{GetParam().drawing};
  run.platform.file_system.files[kPath] = kHeader;
  EXPECT_EQ(run.Run(), ExitCode::Done);
  EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, ""}}));
  EXPECT_TRUE(run.platform.window_log.empty());
  EXPECT_TRUE(run.platform.messages.empty());
}

// The records of items gone from the drawing are values it does not hold.
TEST_P(ExportRunDrawingWithoutItems, KeepsAnEarlierFileOfItemsGoneBesideTheEmptyOne) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  Export run{GetParam().drawing};
  run.platform.file_system.files[kPath] = earlier;
  EXPECT_EQ(run.Run(), ExitCode::EditsKept);
  EXPECT_EQ(run.platform.file_system.files,
            (std::map<std::string, std::string>{{kPath, ""}, {KeptPath(kPath), earlier}}));
  EXPECT_TRUE(run.platform.window_log.empty());
  EXPECT_EQ(run.platform.messages, Texts{KeptFileMessage(KeptPath(kPath), 1)});
}

Drawing WithFault(Drawing drawing, Fault fault) {
  drawing.faults.push_back(std::move(fault));
  return drawing;
}

INSTANTIATE_TEST_SUITE_P(ExportRun, ExportRunDrawingWithoutItems,
                         testing::Values(EmptyCase{"NoSheets", WithSheets({})},
                                         EmptyCase{"EmptySheets",
                                                   WithSheets({Sheet{.name = "Blatt 1"}, Sheet{.name = "Blatt 2"}})}),
                         [](const testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

class ExportRunDrawingNotCounted : public testing::TestWithParam<EmptyCase> {};

// Nothing counted because the counting failed is no drawing without items.
TEST_P(ExportRunDrawingNotCounted, KeepsTheEarlierFileAndSaysItWasNotWritten) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  Export run{GetParam().drawing};
  run.platform.file_system.files[kPath] = earlier;
  run.Run();
  EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, earlier}}));
  EXPECT_TRUE(run.platform.file_system.temporaries.empty());
  EXPECT_TRUE(run.platform.window_log.empty());
  EXPECT_EQ(run.platform.messages, Texts{kMessage});
}

INSTANTIATE_TEST_SUITE_P(
    ExportRun, ExportRunDrawingNotCounted,
    testing::Values(
        EmptyCase{"EveryCountFails",
                  WithFault(TwoFullSheets(), Fault{.object = "*", .call = "call Count", .times = 0})},
        EmptyCase{"SheetsUnreadable", WithFault(TwoFullSheets(), Fault{.object = "document", .call = "get 4197"})},
        EmptyCase{"SheetsNotEnumerable", WithFault(TwoFullSheets(), Fault{.object = "sheets", .call = "enumerate"})},
        EmptyCase{"SheetsCutShort", WithFault(TwoFullSheets(), Fault{.object = "sheets", .call = "next"})}),
    [](const testing::TestParamInfo<EmptyCase>& info) { return info.param.name; });

TEST(ExportRun, ReplacesAnEarlierFileWhole) {
  Export run{TwoFullSheets()};
  run.platform.file_system.files[kPath] = kHeader + std::string(5000, 'x') + "\r\n";
  run.Run();
  const std::string& file = run.platform.file_system.files.at(kPath);
  EXPECT_EQ(Records(file), RecordsOf(run.application.drawing()));
  EXPECT_TRUE(run.platform.file_system.temporaries.empty());
}

TEST(ExportRun, WritesEveryEnumeratedItemWhenTheCountsDisagree) {
  Drawing drawing = WithSheets(
      {Sheet{.name = "Blatt 1", .text_boxes = {TextBox{.id = "T1", .text = "a"}, TextBox{.id = "T2", .text = "b"}}},
       Sheet{.name = "Blatt 2",
             .text_boxes = {TextBox{.id = "T1", .text = "c"}},
             .single_texts = {SingleText{.id = "S1", .text = "d"}}}});
  drawing.count_overrides["textboxes:Blatt 1"] = 1;
  drawing.faults.push_back(Fault{.object = "singletexts:Blatt 2", .call = "call Count"});
  Export run{drawing};
  run.Run();

  EXPECT_EQ(Records(run.platform.file_system.files.at(kPath)), RecordsOf(drawing));
  const Texts& log = run.platform.window_log;
  EXPECT_NE(std::ranges::find(log, "SetBarMaximum 1"), log.end());
  EXPECT_EQ(run.Advances(), (Texts{"1 T1", "2 T2", "3 T1", "4 S1"}));
  EXPECT_EQ(log.back(), "remove");
  EXPECT_TRUE(run.platform.messages.empty());
}

struct UnreadableCase {
  std::string name;
  std::function<void(Drawing&)> change;
  std::set<std::string> passed_over;  // "sheet/ID"
  std::string message;                // after the window has closed
};

void PrintTo(const UnreadableCase& unreadable, std::ostream* out) { *out << unreadable.name; }

class ExportRunUnreadablePart : public testing::TestWithParam<UnreadableCase> {};

std::function<void(Drawing&)> Failing(std::string object, std::string call, int from = 0) {
  return [object = std::move(object), call = std::move(call), from](Drawing& drawing) {
    drawing.faults.push_back(Fault{.object = object, .call = call, .from = from});
  };
}

std::set<std::string> AllOf(const std::string& sheet) {
  std::set<std::string> ids;
  for (const std::string id : {"T1", "T2", "S1", "S2", "Q1", "Q2"}) ids.insert(Where(sheet, id));
  return ids;
}

TEST_P(ExportRunUnreadablePart, PassesOverWhatCannotBeReadAndWritesNoOtherItemsData) {
  Drawing drawing = TwoFullSheets();
  GetParam().change(drawing);
  Export run{drawing};
  run.Run();

  const std::string& file = run.platform.file_system.files.at(kPath);
  ExpectEveryRecordIsAnItem(file, drawing);
  EXPECT_EQ(Records(file), RecordsOf(drawing, GetParam().passed_over));
  EXPECT_EQ(run.platform.window_log.back(), "remove");
  EXPECT_EQ(run.platform.messages, Texts{GetParam().message});
  EXPECT_EQ(run.platform.window_open_at_message, (std::vector<bool>{false}));
}

INSTANTIATE_TEST_SUITE_P(
    ExportRun, ExportRunUnreadablePart,
    testing::Values(
        UnreadableCase{
            "TextBoxId",
            Failing("textbox:Blatt 1/T2", "get 16487"),
            {"Blatt 1/T2"},
            "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: ein Eintrag ohne lesbare ID auf Blatt = Blatt 1"},
        UnreadableCase{"TextBoxText",
                       Failing("textbox:Blatt 1/T2", "get 31"),
                       {"Blatt 1/T2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: T2 auf Blatt = Blatt 1"},
        UnreadableCase{
            "SingleTextId",
            Failing("singletext:Blatt 1/S2", "get 4199"),
            {"Blatt 1/S2"},
            "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: ein Eintrag ohne lesbare ID auf Blatt = Blatt 1"},
        UnreadableCase{"SingleText",
                       Failing("singletext:Blatt 2/S2", "get 7"),
                       {"Blatt 2/S2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: S2 auf Blatt = Blatt 2"},
        UnreadableCase{
            "TripleTextId",
            Failing("tripletext:Blatt 1/Q2", "get 4199"),
            {"Blatt 1/Q2"},
            "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: ein Eintrag ohne lesbare ID auf Blatt = Blatt 1"},
        UnreadableCase{"TripleTextFirst",
                       Failing("tripletext:Blatt 1/Q2", "get 35"),
                       {"Blatt 1/Q2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: Q2 auf Blatt = Blatt 1"},
        UnreadableCase{"TripleTextSecond",
                       Failing("tripletext:Blatt 2/Q2", "get 36"),
                       {"Blatt 2/Q2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: Q2 auf Blatt = Blatt 2"},
        UnreadableCase{"TripleTextThird",
                       Failing("tripletext:Blatt 2/Q1", "get 37"),
                       {"Blatt 2/Q1"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: Q1 auf Blatt = Blatt 2"},
        UnreadableCase{"FirstTripleTextHoldsTheSeparator",
                       [](Drawing& drawing) { drawing.sheets[1].triple_texts[1].texts[0] = "x@@y"; },
                       {"Blatt 2/Q2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: Q2 auf Blatt = Blatt 2"},
        UnreadableCase{"SecondTripleTextEndsInTheSeparatorsCharacter",
                       [](Drawing& drawing) { drawing.sheets[0].triple_texts[1].texts[1] = "b@"; },
                       {"Blatt 1/Q2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: Q2 auf Blatt = Blatt 1"},
        UnreadableCase{
            "SheetName", Failing("sheet:Blatt 2", "get 106"), AllOf("Blatt 2"),
            "Ergebnisdatei geschrieben, aber 6 Einträge fehlen: alle Einträge auf Blatt Nr. 2 (Name nicht lesbar)"},
        UnreadableCase{"TextBoxesNotEnumerable",
                       Failing("textboxes:Blatt 2", "enumerate"),
                       {"Blatt 2/T1", "Blatt 2/T2"},
                       "Ergebnisdatei geschrieben, aber 2 Einträge fehlen: weitere Einträge auf Blatt = Blatt 2"},
        UnreadableCase{"TextBoxesNotEnumerableAfterASheetOfTextBoxesAlone",
                       [](Drawing& drawing) {
                         drawing.sheets[0].single_texts.clear();
                         drawing.sheets[0].triple_texts.clear();
                         drawing.faults.push_back(Fault{.object = "textboxes:Blatt 2", .call = "enumerate"});
                       },
                       {"Blatt 2/T1", "Blatt 2/T2"},
                       "Ergebnisdatei geschrieben, aber 2 Einträge fehlen: weitere Einträge auf Blatt = Blatt 2"},
        UnreadableCase{
            "TextBoxesFailAfterTheirLast",
            Failing("textboxes:Blatt 2", "next", 2),
            {},
            "Ergebnisdatei geschrieben, aber möglicherweise fehlen Einträge: weitere Einträge auf Blatt = Blatt 2"},
        UnreadableCase{"SingleTextsNotEnumerable",
                       Failing("singletexts:Blatt 2", "enumerate"),
                       {"Blatt 2/S1", "Blatt 2/S2"},
                       "Ergebnisdatei geschrieben, aber 2 Einträge fehlen: weitere Einträge auf Blatt = Blatt 2"},
        UnreadableCase{"TripleTextsUnreadable",
                       Failing("sheet:Blatt 2", "get 22530", 1),
                       {"Blatt 2/Q1", "Blatt 2/Q2"},
                       "Ergebnisdatei geschrieben, aber 2 Einträge fehlen: weitere Einträge auf Blatt = Blatt 2"},
        UnreadableCase{"ItemNotATextBox",
                       Failing("textbox:Blatt 1/T2", "as TextBoxItem"),
                       {"Blatt 1/T2"},
                       "Ergebnisdatei geschrieben, aber 1 Eintrag fehlt: weitere Einträge auf Blatt = Blatt 1"},
        UnreadableCase{"SheetNotASheet", Failing("sheet:Blatt 2", "as DrawingSheet", 1), AllOf("Blatt 2"),
                       "Ergebnisdatei geschrieben, aber 6 Einträge fehlen: weitere Blätter"},
        UnreadableCase{"SheetsNotEnumerableWhenWriting", Failing("sheets", "enumerate", 1),
                       [] {
                         std::set<std::string> all = AllOf("Blatt 1");
                         all.merge(AllOf("Blatt 2"));
                         return all;
                       }(),
                       "Ergebnisdatei geschrieben, aber 12 Einträge fehlen: weitere Blätter"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

// Every call of a small export, made to fail alone: the run always comes to
// its end and never writes a record with another item's data; the items it
// passed over are reported after the window has closed.
TEST(ExportRun, SurvivesAFaultInAnyOneCall) {
  Drawing drawing = TwoFullSheets();
  drawing.sheets[1].text_boxes.pop_back();
  drawing.sheets[1].single_texts.clear();
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");

  Export clean{drawing};
  clean.Run();
  const std::vector<cadsim::Call> calls = clean.application.calls();
  ASSERT_GT(calls.size(), 50U);

  std::map<std::string, int> occurrences;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    const cadsim::Call& call = calls[k];
    const int occurrence = occurrences[call.object + " " + call.call]++;
    SCOPED_TRACE("call " + std::to_string(k) + ": " + call.Text() + " #" + std::to_string(occurrence));
    Export run{WithFault(drawing, Fault{.object = call.object, .call = call.call, .from = occurrence})};
    run.platform.file_system.files[kPath] = earlier;
    run.Run();

    const Texts made = run.application.CallTexts();
    ASSERT_GT(made.size(), k);
    EXPECT_EQ(made[k], call.Text());
    const std::string& file = run.platform.file_system.files.at(kPath);
    const bool replaced = file != earlier;
    if (replaced) ExpectEveryRecordIsAnItem(file, drawing);
    if (run.WindowCreated()) {
      EXPECT_EQ(run.platform.window_log.back(), "remove");
    }
    // The earlier file's record of an item not in the drawing is never lost.
    if (replaced) {
      EXPECT_EQ(run.platform.file_system.files[KeptPath(kPath)], earlier);
      ASSERT_FALSE(run.platform.messages.empty());
      EXPECT_EQ(run.platform.messages.back(), KeptFileMessage(KeptPath(kPath), 1));
    }
    const std::size_t other_messages = run.platform.messages.size() - (replaced ? 1 : 0);
    EXPECT_LE(other_messages, 1U);
    EXPECT_EQ(run.platform.window_open_at_message, std::vector<bool>(run.platform.messages.size(), false));
    if (replaced && Records(file).size() < RecordsOf(drawing).size()) {
      EXPECT_EQ(other_messages, 1U) << "items left out without a word";
    }
    EXPECT_TRUE(run.platform.file_system.temporaries.empty());
  }
}

// The CAD application ending at any one call, or turning every call away
// from there on for longer than the busy wait: one message, the window gone,
// the earlier file exactly as it was, and no call after the one that failed.
TEST(ExportRun, StopsAtALostConnectionOrNoAnswerInAnyCallAndKeepsTheEarlierFile) {
  const Drawing drawing = TwoFullSheets();
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  Export clean{drawing};
  clean.Run();
  const std::vector<cadsim::Call> calls = clean.application.calls();

  const struct {
    std::int32_t number;
    std::string_view message;
  } stops[] = {{hresults::kDisconnected, kConnectionLostMessage}, {hresults::kCallRejected, kNoAnswerMessage}};
  for (const auto& [number, message] : stops) {
    std::map<std::string, int> occurrences;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const cadsim::Call& call = calls[k];
      const int occurrence = occurrences[call.object + " " + call.call]++;
      SCOPED_TRACE(std::string{message} + ", call " + std::to_string(k) + ": " + call.Text() + " #" +
                   std::to_string(occurrence));
      Export run{WithFault(
          drawing,
          Fault{.object = call.object, .call = call.call, .number = number, .from = occurrence, .ends = true})};
      run.platform.file_system.files[kPath] = earlier;
      run.Run();

      const std::string expected = k == 0 ? std::string{kNoConnectionMessage} : std::string{message};
      EXPECT_EQ(run.platform.messages, Texts{expected});
      EXPECT_EQ(run.platform.window_open_at_message, (std::vector<bool>{false}));
      EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, earlier}}));
      EXPECT_TRUE(run.platform.file_system.temporaries.empty());
      EXPECT_EQ(run.application.calls().size(), k + 1) << "a call after the first that failed";
      if (run.WindowCreated()) {
        EXPECT_EQ(run.platform.window_log.back(), "remove");
      }
    }
  }
}

struct WriteFailureCase {
  std::string name;
  std::function<void(MemoryFileSystem&)> fail;
  bool window;
};

void PrintTo(const WriteFailureCase& failure, std::ostream* out) { *out << failure.name; }

class ExportRunFileThatCannotBeWritten : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(ExportRunFileThatCannotBeWritten, IsReportedOnceAtTheEndAndLeavesTheEarlierFile) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  Export run{TwoFullSheets()};
  run.platform.file_system.files[kPath] = earlier;
  GetParam().fail(run.platform.file_system);
  run.Run();

  EXPECT_EQ(run.platform.messages, (Texts{kMessage}));
  EXPECT_EQ(run.platform.window_open_at_message, (std::vector<bool>{false}));
  EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, earlier}}));
  EXPECT_TRUE(run.platform.file_system.temporaries.empty());
  EXPECT_EQ(run.WindowCreated(), GetParam().window);
  if (GetParam().window) {
    EXPECT_EQ(run.Advances().size(), RecordsOf(run.application.drawing()).size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    ExportRun, ExportRunFileThatCannotBeWritten,
    testing::Values(WriteFailureCase{"Create", [](MemoryFileSystem& files) { files.fail_create = true; }, false},
                    WriteFailureCase{"Header", [](MemoryFileSystem& files) { files.fail_write_number = 0; }, true},
                    WriteFailureCase{"ThirdRecord", [](MemoryFileSystem& files) { files.fail_write_number = 3; }, true},
                    WriteFailureCase{"Commit", [](MemoryFileSystem& files) { files.fail_commit = true; }, true}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

TEST(ExportRun, AnEmptyFileThatCannotTakeTheEarliersPlaceIsReported) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  Export run{WithSheets({Sheet{.name = "Blatt 1"}})};
  run.platform.file_system.files[kPath] = earlier;
  run.platform.file_system.fail_commit = true;
  run.Run();
  EXPECT_EQ(run.platform.messages, (Texts{kMessage}));
  EXPECT_EQ(run.platform.file_system.files.at(kPath), earlier);
  EXPECT_TRUE(run.platform.window_log.empty());
}

TEST(ExportRun, TouchesNoFileWithoutATitleBlockPath) {
  for (const std::string full_name : {"", "Zeichnung1", "Zeichnung1.dft"}) {
    SCOPED_TRACE(full_name);
    Drawing drawing = TwoFullSheets();
    drawing.full_name = full_name;
    Export run{drawing};
    const std::string unrelated = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
    run.platform.file_system.files[TitleBlockPath(full_name)] = unrelated;
    EXPECT_EQ(run.Run(), ExitCode::FileNotWritten);
    EXPECT_EQ(run.platform.messages, (Texts{kMessage}));
    EXPECT_EQ(run.platform.file_system.files,
              (std::map<std::string, std::string>{{TitleBlockPath(full_name), unrelated}}));
    EXPECT_EQ(run.platform.file_system.writes, 0);
    EXPECT_TRUE(run.platform.window_log.empty());
    EXPECT_TRUE(run.RunCalls().empty());
  }
}

const std::string kCompoundFile = std::string{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"} + std::string(504, '\0');

// A workbook at the path is left byte for byte, before the window or any
// call of the run: its edits cannot be told from the drawing's texts.
TEST(ExportRun, LeavesAWorkbookAtThePathAsItIs) {
  const struct {
    std::string bytes;
    std::string kind;
  } workbooks[] = {
      {kCompoundFile, "eine Excel-Arbeitsmappe (Excel 97-2003)"},
      {std::string{"PK\x03\x04\x14\0\0\0\0\0", 10} + "[Content_Types].xml", "eine Excel-Arbeitsmappe (.xlsx)"},
      {"<html><body><table><tr><td>T1</td></tr></table>", "eine HTML-Tabelle (Webseite)"},
  };
  for (const auto& workbook : workbooks) {
    SCOPED_TRACE(workbook.kind);
    Export run{TwoFullSheets()};
    run.platform.file_system.files[kPath] = workbook.bytes;
    EXPECT_EQ(run.Run(), ExitCode::Workbook);
    EXPECT_EQ(run.platform.messages, (Texts{KeptWorkbookMessage(kPath, workbook.kind)}));
    EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, workbook.bytes}}));
    EXPECT_TRUE(run.platform.file_system.temporaries.empty());
    EXPECT_EQ(run.platform.file_system.writes, 0);
    EXPECT_TRUE(run.platform.window_log.empty());
    EXPECT_TRUE(run.RunCalls().empty());
  }
}

// A workbook saved at the path while the drawing was being walked is left
// as well: the new file does not take its place.
TEST(ExportRun, LeavesAWorkbookSavedDuringTheRun) {
  Export run{TwoFullSheets()};
  run.platform.file_system.files[kPath] = kHeader;
  int readings = 0;
  run.platform.file_system.before_read = [&](MemoryFileSystem& files) {
    if (++readings == 2) files.files[kPath] = kCompoundFile;
  };
  EXPECT_EQ(run.Run(), ExitCode::Workbook);
  EXPECT_EQ(run.platform.messages, (Texts{KeptWorkbookMessage(kPath, "eine Excel-Arbeitsmappe (Excel 97-2003)")}));
  EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, kCompoundFile}}));
  EXPECT_TRUE(run.platform.file_system.temporaries.empty());
  EXPECT_EQ(run.platform.window_log.back(), "remove");
}

// The earlier file, its records as the export of TwoFullSheets writes them
// changed by `change`; `values` of them not in the drawing, 0 where it is
// replaced without a word.
struct EarlierCase {
  const char* what;
  std::function<std::string(const std::string& exported)> change;
  std::int64_t values;
};

void PrintTo(const EarlierCase& c, std::ostream* out) { *out << c.what; }

class ExportRunEarlierFile : public testing::TestWithParam<EarlierCase> {};

TEST_P(ExportRunEarlierFile, IsKeptBesideTheNewOneWhenItHoldsValuesTheDrawingDoesNot) {
  Export first{TwoFullSheets()};
  first.Run();
  const std::string exported = first.platform.file_system.files.at(kPath);
  const std::string earlier = GetParam().change(exported);

  Export run{TwoFullSheets()};
  run.platform.file_system.files[kPath] = earlier;
  const ExitCode code = run.Run();
  const std::map<std::string, std::string>& files = run.platform.file_system.files;
  EXPECT_EQ(files.at(kPath), exported);
  EXPECT_TRUE(run.platform.file_system.temporaries.empty());
  if (GetParam().values == 0) {
    EXPECT_EQ(code, ExitCode::Done);
    EXPECT_TRUE(run.platform.messages.empty());
    EXPECT_EQ(files.size(), 1U) << "no second file";
    return;
  }
  EXPECT_EQ(code, ExitCode::EditsKept);
  EXPECT_EQ(files.size(), 2U);
  EXPECT_EQ(files.at(KeptPath(kPath)), earlier) << "byte for byte";
  EXPECT_EQ(run.platform.messages, (Texts{KeptFileMessage(KeptPath(kPath), GetParam().values)}));
  EXPECT_EQ(run.platform.window_open_at_message, (std::vector<bool>{false}));
}

std::string Replaced(std::string text, const std::string& what, const std::string& by) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return text.replace(at, what.size(), by);
}

INSTANTIATE_TEST_SUITE_P(
    ExportRun, ExportRunEarlierFile,
    testing::Values(
        EarlierCase{"the export's own", [](const std::string& file) { return file; }, 0},
        EarlierCase{"as a spreadsheet saves it: semicolons, no quotes, UTF-8 with its mark",
                    [](const std::string& file) {
                      // The drawing's texts hold neither commas nor quotes.
                      std::string saved = "\xEF\xBB\xBF";
                      for (const char c : file)
                        if (c != '"') saved += c == ',' ? ';' : c;
                      return saved;
                    },
                    0},
        EarlierCase{"its records in another order, one of them twice",
                    [](const std::string& file) {
                      const std::size_t first = file.find("\r\n") + 2, second = file.find("\r\n", first) + 2;
                      const std::string line = file.substr(first, second - first);
                      return file.substr(0, first) + file.substr(second) + line + line;
                    },
                    0},
        EarlierCase{"the header alone", [](const std::string&) { return kHeader; }, 0},
        EarlierCase{"zero bytes", [](const std::string&) { return std::string{}; }, 0},
        EarlierCase{"NUL bytes", [](const std::string&) { return std::string(5000, '\0'); }, 0},
        EarlierCase{"one value edited",
                    [](const std::string& file) { return Replaced(file, "Kasten 1 Blatt 2", "Kasten eins"); }, 1},
        EarlierCase{"a triple text edited and a record of an item gone",
                    [](const std::string& file) {
                      return Replaced(file, "a2@@b2@@", "a2@@B2@@") + RecordLine("T9", TypeTextBox, "Blatt 1", "alt");
                    },
                    2},
        EarlierCase{"a record of a type the export does not write",
                    [](const std::string& file) { return file + RecordLine("X1", 12345, "Blatt 1", "x"); }, 1},
        EarlierCase{"a line that cannot be read",
                    [](const std::string& file) { return file + "\"T1\",kein Typ,\"Blatt 1\",\"x\"\r\n"; }, 1}),
    [](const testing::TestParamInfo<EarlierCase>& info) { return "Case" + std::to_string(info.index); });

// A spreadsheet saves the line breaks of a cell as LF: a file that differs
// from the drawing by them alone repeats it, as the import finds too.
TEST(ExportRun, TakesAnEarlierFileWhoseLineBreaksAloneDifferForOneThatRepeatsTheDrawing) {
  const Drawing drawing = WithSheets({Sheet{.name = "Blatt 1",
                                            .text_boxes = {TextBox{.id = "T1", .text = "Zeile 1\r\nZeile 2\rZeile 3"}},
                                            .triple_texts = {TripleText{.id = "Q1", .texts = {"a", "b\r\nc", "d"}}}}});
  Export run{drawing};
  run.platform.file_system.files[kPath] = kHeader +
                                          RecordLine("T1", TypeTextBox, "Blatt 1", "Zeile 1\nZeile 2\nZeile 3") +
                                          RecordLine("Q1", TypeTripleText, "Blatt 1", "a@@b\nc@@d");
  EXPECT_EQ(run.Run(), ExitCode::Done);
  EXPECT_TRUE(run.platform.messages.empty());
  EXPECT_EQ(run.platform.file_system.files.size(), 1U);
}

// One kept file per title-block file: the next export that keeps one
// replaces it, and one that keeps none leaves it.
TEST(ExportRun, ReplacesTheKeptFileByTheNextOneItKeeps) {
  Export run{TwoFullSheets()};
  const std::string first = kHeader + RecordLine("T9", TypeTextBox, "Blatt 1", "erste");
  const std::string second = kHeader + RecordLine("T9", TypeTextBox, "Blatt 1", "zweite");
  run.platform.file_system.files[kPath] = first;
  run.Run();
  const std::string exported = run.platform.file_system.files.at(kPath);
  Export again{TwoFullSheets()};
  again.platform.file_system.files = {{kPath, second}, {KeptPath(kPath), first}};
  EXPECT_EQ(again.Run(), ExitCode::EditsKept);
  EXPECT_EQ(again.platform.file_system.files,
            (std::map<std::string, std::string>{{kPath, exported}, {KeptPath(kPath), second}}));
  Export quiet{TwoFullSheets()};
  quiet.platform.file_system.files = again.platform.file_system.files;
  EXPECT_EQ(quiet.Run(), ExitCode::Done);
  EXPECT_EQ(quiet.platform.file_system.files, again.platform.file_system.files);
}

// The earlier file takes no harm from any failure on the way: where the copy
// cannot be made, the new file does not replace it; where the new file
// cannot take its place after the copy, both stay.
TEST(ExportRun, NeverLosesTheEarlierFilesValues) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Blatt 1", "alt");
  const struct {
    const char* what;
    std::function<void(MemoryFileSystem&)> fail;
    bool copy_made;
  } failures[] = {
      {"the copy not created", [](MemoryFileSystem& files) { files.fail_create_of = KeptPath(kPath); }, false},
      {"the copy not put in place", [](MemoryFileSystem& files) { files.fail_commit_of = KeptPath(kPath); }, false},
      // The new file takes 13 writes, its header and 12 records.
      {"the copy not written", [](MemoryFileSystem& files) { files.fail_write_number = 13; }, false},
      {"the earlier file not read again",
       [](MemoryFileSystem& files) {
         files.before_read = [readings = 0](MemoryFileSystem& held) mutable { held.fail_read = ++readings == 2; };
       },
       false},
      {"the new file not put in place after the copy", [](MemoryFileSystem& files) { files.fail_commit_of = kPath; },
       true},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.what);
    Export run{TwoFullSheets()};
    run.platform.file_system.files[kPath] = earlier;
    failure.fail(run.platform.file_system);
    EXPECT_EQ(run.Run(), ExitCode::FileNotWritten);
    std::map<std::string, std::string> expected{{kPath, earlier}};
    if (failure.copy_made) expected[KeptPath(kPath)] = earlier;
    EXPECT_EQ(run.platform.file_system.files, expected);
    EXPECT_TRUE(run.platform.file_system.temporaries.empty());
    EXPECT_EQ(run.platform.messages, (Texts{kMessage}));
  }
}

TEST(ExportRunKeptPath, NamesTheFileBesideTheTitleBlockFileWithinTheLengthOfAName) {
  const std::string long_name(300, 'n');
  const std::string kept_long = "D:\\Pläne\\" + std::string(232, 'n') + " (nicht übernommen).xls";
  // 231 characters and a character of two UTF-16 units, which would pass the limit by one.
  const std::string with_pair = "D:\\" + std::string(231, 'n') + "\xF0\xA0\xAE\xB7" + "n.xls";
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\Pläne\\Rahmen 12.rev3.xls", "D:\\Pläne\\Rahmen 12.rev3 (nicht übernommen).xls"},
      {"\\\\server\\Pläne\\Größe.xls", "\\\\server\\Pläne\\Größe (nicht übernommen).xls"},
      {"D:\\Pläne\\" + long_name + ".xls", kept_long},
      {with_pair, "D:\\" + std::string(231, 'n') + " (nicht übernommen).xls"},
  };
  for (const auto& [path, kept] : cases) EXPECT_EQ(KeptPath(path), kept) << path;
}

TEST(ExportRun, DiscardsAFailureLeftByTheConnection) {
  Export run{WithFault(TwoFullSheets(), Fault{.object = "application", .call = "get 76"})};
  run.Run();
  EXPECT_TRUE(run.platform.messages.empty());
  EXPECT_EQ(Records(run.platform.file_system.files.at(kPath)), RecordsOf(run.application.drawing()));
}

// The user closes the window after the first record, or after the last:
// either way the earlier file stays as it was and the message says so; no
// item is reported as missing.
TEST(ExportRun, AWindowClosedByTheUserCancelsAndKeepsTheEarlierFile) {
  const std::string earlier = kHeader + RecordLine("T9", TypeTextBox, "Alt", "alt");
  const int records = static_cast<int>(TitleBlockRecordsOf(TwoFullSheets()).size());
  for (const int closed_after : {1, records}) {
    SCOPED_TRACE(closed_after);
    Export run{TwoFullSheets()};
    run.platform.file_system.files[kPath] = earlier;
    int captions = 0;
    run.platform.refuse_window_call = [&](const std::string& call) {
      if (call.starts_with("SetTxtBoxCaption ")) ++captions;
      return false;
    };
    run.platform.window_closed_by_user = [&] { return captions >= closed_after; };
    EXPECT_EQ(run.Run(), ExitCode::Cancelled);
    EXPECT_EQ(run.platform.messages, std::vector<std::string>{"Abgebrochen, Ergebnisdatei wurde nicht geschrieben"});
    EXPECT_EQ(run.platform.file_system.files, (std::map<std::string, std::string>{{kPath, earlier}}));
  }
}

// The exit code tells a caller how the run ended: 0 only when the file holds
// every item, one code for a file written without some, one for each stop.
TEST(ExportRun, EndsWithTheExitCodeOfItsEnd) {
  Drawing not_a_drawing = TwoFullSheets();
  not_a_drawing.document_type = 1;
  Drawing without_path = TwoFullSheets();
  without_path.full_name = "";
  const struct {
    const char* name;
    Drawing drawing;
    std::function<void(FakePlatform&)> adjust;
    ExitCode code;
  } cases[] = {
      {"every item written", TwoFullSheets(), {}, ExitCode::Done},
      {"a drawing without items", WithSheets({Sheet{.name = "Blatt 1"}}), {}, ExitCode::Done},
      {"an item left out",
       WithFault(TwoFullSheets(), Fault{.object = "textbox:Blatt 1/T1", .call = "get 16487"}),
       {},
       ExitCode::Incomplete},
      {"no Solid Edge", TwoFullSheets(), [](FakePlatform& platform) { platform.application = {}; },
       ExitCode::NoConnection},
      {"not a drawing", not_a_drawing, {}, ExitCode::NotADrawing},
      {"no path", without_path, {}, ExitCode::FileNotWritten},
      {"a workbook at the path", TwoFullSheets(),
       [](FakePlatform& platform) { platform.file_system.files[kPath] = kCompoundFile; }, ExitCode::Workbook},
      {"an earlier file with a value the drawing lacks", TwoFullSheets(),
       [](FakePlatform& platform) {
         platform.file_system.files[kPath] = kHeader + RecordLine("T9", TypeTextBox, "Blatt 1", "alt");
       },
       ExitCode::EditsKept},
      {"such a file kept and an item left out",
       WithFault(TwoFullSheets(), Fault{.object = "textbox:Blatt 1/T1", .call = "get 16487"}),
       [](FakePlatform& platform) {
         platform.file_system.files[kPath] = kHeader + RecordLine("T9", TypeTextBox, "Blatt 1", "alt");
       },
       ExitCode::EditsKept},
      {"the file not put in place", TwoFullSheets(),
       [](FakePlatform& platform) { platform.file_system.fail_commit = true; }, ExitCode::FileNotWritten},
      {"connection lost",
       WithFault(TwoFullSheets(),
                 Fault{.object = "textbox:Blatt 1/T2", .call = "get 16487", .number = hresults::kDisconnected}),
       {},
       ExitCode::ConnectionLost},
      {"no answer",
       WithFault(TwoFullSheets(),
                 Fault{.object = "textbox:Blatt 1/T2", .call = "get 16487", .number = hresults::kCallRejected}),
       {},
       ExitCode::NoAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Export run{c.drawing};
    if (c.adjust) c.adjust(run.platform);
    EXPECT_EQ(run.Run(), c.code);
  }
}

}  // namespace
}  // namespace zelvik

}  // namespace titleblock
