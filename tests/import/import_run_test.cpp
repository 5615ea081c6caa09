#include "import/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/import/import_fixture.h"

namespace titleblock {

namespace import_test {
namespace {

using pranmor::ChangedFileMessage;
using pranmor::ConnectionLostMessage;
using pranmor::KeptValuesMessage;
using pranmor::LineMessage;
using pranmor::NoTextMessage;
using pranmor::OpenMessage;
using pranmor::PassedOver;
using pranmor::PassedOverMessage;
using pranmor::SheetMessage;
using pranmor::WorkbookMessage;
using pranmor::WriteMessage;
using Why = PassedOver::Why;
using Texts = std::vector<std::string>;

// The texts of S1 and S2, the two single-text items of TwoSheets().
Texts SingleTexts(Import& import) {
  return {import.Sheet(0).single_texts[0].text, import.Sheet(1).single_texts[0].text};
}

// The calls the run makes after the drawing connection's last one.
Texts RunCalls(const Import& import) {
  Texts calls = import.application.CallTexts();
  const auto connected = std::ranges::find(calls, "document get 9");
  calls.erase(calls.begin(), connected == calls.end() ? connected : connected + 1);
  return calls;
}

TEST(ImportRun, AppliesEveryRecordShowingItsProgressAndClosesTheWindowAtTheEnd) {
  Import import(TwoSheets(), kHeader + RecordLine("T1", TypeTextBox, "Blatt 1", "Neu T") +
                                 RecordLine("S1", TypeSingleText, "Blatt 1", "Neu S") +
                                 RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") +
                                 RecordLine("S2", TypeSingleText, "Blatt 2", "Zwei"));
  const cadsim::TextBox box_before = import.Sheet(0).text_boxes[0];
  import.Run();

  EXPECT_EQ(import.platform.messages, Texts{});
  EXPECT_EQ(import.Sheet(0).text_boxes[0].text, "Neu T");
  EXPECT_EQ(import.Sheet(0).text_boxes[0].format, box_before.format);
  EXPECT_EQ(import.Sheet(0).text_boxes[0].own, box_before.own);
  EXPECT_EQ(SingleTexts(import), (Texts{"Neu S", "Zwei"}));
  EXPECT_EQ(import.Sheet(0).triple_texts[0], (cadsim::TripleText{"Q1", {"A", "B", "C"}}));
  EXPECT_EQ(import.platform.window_log, (Texts{"create",
                                               "SetBarMinimum 1",
                                               "SetBarMaximum 4",
                                               "SetBarValue 1",
                                               "Show",
                                               "SetBarValue 1",
                                               "SetTxtBoxCaption T1",
                                               "Repaint",
                                               "SetProCaption  25 %",
                                               "SetBarValue 2",
                                               "SetTxtBoxCaption S1",
                                               "Repaint",
                                               "SetProCaption  50 %",
                                               "SetBarValue 3",
                                               "SetTxtBoxCaption Q1",
                                               "Repaint",
                                               "SetProCaption  75 %",
                                               "SetBarValue 4",
                                               "SetTxtBoxCaption S2",
                                               "Repaint",
                                               "SetProCaption  100 %",
                                               "Hide",
                                               "remove"}));
  EXPECT_EQ(import.platform.readings.readings, 2);
  EXPECT_EQ(import.platform.file_system.temporaries.size(), 0U);
}

TEST(ImportRun, LooksTheSheetUpOnceForConsecutiveRecordsOnIt) {
  Import import(TwoSheets(), kHeader + RecordLine("S1", TypeSingleText, "Blatt 1", "erst") +
                                 RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C"));
  import.Run();

  // The item is taken as its role only once its text is known to change.
  const Texts expected = {
      "document get 4197",
      "sheets as SheetCollection",
      "sheets get 0 text:Blatt 1 byval",
      "sheet:Blatt 1 as DrawingSheet",
      "sheet:Blatt 1 get 6147",
      "singletexts:Blatt 1 call Item text:S1 byref",
      "singletext:Blatt 1/S1 get 7",
      "singletext:Blatt 1/S1 as SingleTextItem",
      "singletext:Blatt 1/S1 put 7 text:erst byref",
      "sheet:Blatt 1 get 22530",
  };
  const Texts calls = RunCalls(import);
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(Texts(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(std::ranges::count(calls, std::string{"sheets get 0 text:Blatt 1 byval"}), 1);
  EXPECT_EQ(SingleTexts(import), (Texts{"erst", "alt"}));
}

TEST(ImportRun, ReachesATripleTextItemWithTwoCallsReadsItsThreePartsAndWritesThemInOrder) {
  Import import(TwoSheets(), kHeader + RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C"));
  import.Run();
  const Texts calls = RunCalls(import);
  EXPECT_EQ(Texts(calls.begin() + 4, calls.end()),
            (Texts{"sheet:Blatt 1 get 22530", "tripletexts:Blatt 1 call Item text:Q1 byref",
                   "tripletext:Blatt 1/Q1 get 35", "tripletext:Blatt 1/Q1 get 36", "tripletext:Blatt 1/Q1 get 37",
                   "tripletext:Blatt 1/Q1 as TripleTextItem", "tripletext:Blatt 1/Q1 put 35 text:A byref",
                   "tripletext:Blatt 1/Q1 put 36 text:B byref", "tripletext:Blatt 1/Q1 put 37 text:C byref"}));
}

struct TripleCase {
  std::string value;
  std::array<std::string, 3> texts;
  bool passed_over = false;
  friend void PrintTo(const TripleCase& c, std::ostream* out) { *out << c.value; }
};

class ImportRunTriple : public testing::TestWithParam<TripleCase> {};

TEST_P(ImportRunTriple, SplitsTheValueAtItsFirstTwoSeparators) {
  const TripleCase& c = GetParam();
  Import import(TwoSheets(), kHeader + RecordLine("Q1", TypeTripleText, "Blatt 1", c.value));
  import.Run();
  const cadsim::TripleText& item = import.Sheet(0).triple_texts[0];
  EXPECT_EQ((std::array<std::string, 3>{item.texts[0], item.texts[1], item.texts[2]}), c.texts);
  const PassedOver without_separators{Why::TripleWithoutSeparators, 2, "Q1", "Blatt 1"};
  EXPECT_EQ(import.platform.messages,
            c.passed_over ? Texts{PassedOverMessage(1, 1, false, {without_separators})} : Texts{});
}

INSTANTIATE_TEST_SUITE_P(Table, ImportRunTriple,
                         testing::Values(TripleCase{"A@@B@@C", {"A", "B", "C"}}, TripleCase{"A@@B@@", {"A", "B", ""}},
                                         TripleCase{"@@@@", {"", "", ""}}, TripleCase{"A@@B@@C@@D", {"A", "B", "C@@D"}},
                                         TripleCase{"A@@B", {"x", "y", "z"}, true},
                                         TripleCase{"ABC", {"x", "y", "z"}, true}));

// A case of a table named as the test of it.
template <class Case>
std::string NameOf(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

enum class WindowEnd { None, Closed, LeftOpen };

struct RunCase {
  std::string name;
  std::optional<std::string> file;
  Texts messages;
  WindowEnd window;
  Texts single_texts;  // S1, S2 after the run
  std::function<void(Import&)> prepare{};
  std::string caption{};  // lblTxtBox of a window left open
  Texts window_log{};     // the window's whole log, where it matters
  friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }
};

class ImportRunCase : public testing::TestWithParam<RunCase> {};

TEST_P(ImportRunCase, EndsAsItsChecksSay) {
  const RunCase& c = GetParam();
  Import import(TwoSheets(), c.file);
  if (c.prepare) c.prepare(import);
  import.Run();

  EXPECT_EQ(import.platform.messages, c.messages);
  EXPECT_EQ(SingleTexts(import), c.single_texts);
  switch (c.window) {
    case WindowEnd::None:
      EXPECT_EQ(std::ranges::count(import.platform.window_log, "create"), 0);
      break;
    case WindowEnd::Closed:
      EXPECT_TRUE(import.WindowClosedNormally());
      break;
    case WindowEnd::LeftOpen:
      ASSERT_TRUE(import.WindowLeftOpen());
      EXPECT_EQ(std::ranges::count(import.platform.window_log, "remove"), 0);
      EXPECT_EQ(import.platform.window->txt_box_caption, c.caption);
      break;
  }
  if (!c.window_log.empty()) {
    EXPECT_EQ(import.platform.window_log, c.window_log);
  }
  if (c.file) {
    EXPECT_EQ(import.platform.file_system.files.at(kPath), *c.file) << "the file is never written";
  }
}

// What a case does to the run before it starts.
void SecondReadingFails(Import& import) { import.platform.readings.fail_second = true; }
bool IsFirstBarValue(const std::string& call) { return call == "SetBarValue 1"; }
void WindowRefusesItsFirstBarValue(Import& import) { import.platform.refuse_window_call = IsFirstBarValue; }
void DrawingWithoutFullName(Import& import) { import.application.drawing().full_name.clear(); }
void FullNameUnreadable(Import& import) {
  import.application.drawing().faults.push_back(cadsim::Fault{.object = "document", .call = "get 9"});
}

const std::string kS1 = RecordLine("S1", TypeSingleText, "Blatt 1", "Neu S");
const std::string kS2 = RecordLine("S2", TypeSingleText, "Blatt 2", "Zwei");
const std::string kQ1 = RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C");
const Texts kUnchanged{"alt", "alt"};
const Texts kApplied{"Neu S", "Zwei"};

INSTANTIATE_TEST_SUITE_P(
    Checks, ImportRunCase,
    testing::Values(
        RunCase{"NoFile", std::nullopt, {OpenMessage(kPath)}, WindowEnd::None, kUnchanged},
        RunCase{"HeaderOnly", kHeader, {}, WindowEnd::None, kUnchanged},
        RunCase{"ZeroBytes",
                "",
                {},
                WindowEnd::Closed,
                kUnchanged,
                {},
                {},
                {"create", "SetBarMinimum 1", "SetBarMaximum -1", "SetBarValue 1", "Show", "Hide", "remove"}},
        RunCase{"SecondOpenFails",
                kHeader + kS1,
                {OpenMessage(kPath)},
                WindowEnd::LeftOpen,
                kUnchanged,
                SecondReadingFails},
        RunCase{"WindowStartRefused",
                kHeader + kS1,
                {OpenMessage(kPath)},
                WindowEnd::LeftOpen,
                kUnchanged,
                WindowRefusesItsFirstBarValue},
        RunCase{"WithoutItsHeader",
                kS1 + kS2,
                {},
                WindowEnd::Closed,
                kApplied,
                {},
                {},
                {"create", "SetBarMinimum 1", "SetBarMaximum 2", "SetBarValue 1", "Show", "SetBarValue 1",
                 "SetTxtBoxCaption S1", "Repaint", "SetProCaption  50 %", "SetBarValue 2", "SetTxtBoxCaption S2",
                 "Repaint", "SetProCaption  100 %", "Hide", "remove"}},
        RunCase{"OneRecordWithoutAHeader", kS1, {}, WindowEnd::Closed, {"Neu S", "alt"}},
        RunCase{
            "AHeaderOfTheUsersOwnColumnNames", "ID,Art,Blatt,Wert\r\n" + kS1 + kS2, {}, WindowEnd::Closed, kApplied},
        RunCase{"CountingReadFails",
                kHeader + kS1 + "\"S2\",zwei,\"Blatt 2\",\"Zwei\"\r\n",
                {LineMessage(kPath, 3)},
                WindowEnd::LeftOpen,
                kUnchanged},
        RunCase{"AWorkbookAtThePath",
                std::string{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"} + kS1,
                {WorkbookMessage(kPath, "eine Excel-Arbeitsmappe (Excel 97-2003)")},
                WindowEnd::None,
                kUnchanged},
        RunCase{"NulBytesAtThePath", std::string(4096, '\0'), {NoTextMessage(kPath)}, WindowEnd::None, kUnchanged},
        RunCase{"RecordsWithNulBytesAfterThem",
                kHeader + kS1 + kS2 + std::string(64, '\0'),
                {NoTextMessage(kPath)},
                WindowEnd::None,
                kUnchanged},
        RunCase{"AnHtmlTableAtThePath",
                "<html><body><table><tr><td>S1</td></tr></table>",
                {WorkbookMessage(kPath, "eine HTML-Tabelle (Webseite)")},
                WindowEnd::None,
                kUnchanged},
        RunCase{"AHeaderOfTwoFieldsAlone", "\"TextboxID\",\"Type\"\r\n", {}, WindowEnd::None, kUnchanged},
        RunCase{"ATitleLineOfOneField", "Schriftfeld Welle 40x120\r\n" + kS1 + kS2, {}, WindowEnd::Closed, kApplied},
        RunCase{"ColumnsOfTheUsersOwnAfterTheFourth",
                "ID;Art;Blatt;Wert;Bemerkung;Datum\r\nS1;384307874;Blatt 1;Neu S;gepr\xC3\xBC"
                "ft;1.3.\r\n"
                "S2;384307874;Blatt 2;Zwei;;\r\n",
                {},
                WindowEnd::Closed,
                kApplied},
        RunCase{"ContentInAColumnTheHeaderDoesNotName",
                "TextboxID,Type,Sheetname,Value,Bemerkung\r\n" + kS1 + "\"S2\",384307874,\"Blatt 2\",\"Zwei\",,x\r\n",
                {LineMessage(kPath, 3)},
                WindowEnd::LeftOpen,
                kUnchanged},
        RunCase{"MissingSheetInTheMiddle",
                kHeader + kS1 + RecordLine("S9", TypeSingleText, "Blatt 9", "Neun") + kS2,
                {SheetMessage("Blatt 9")},
                WindowEnd::LeftOpen,
                {"Neu S", "alt"},
                {},
                "S9"},
        RunCase{"MissingSheetOfAnUnknownType",
                kHeader + kS1 + RecordLine("X1", 7, "Blatt 9", "Neun") + kS2,
                {SheetMessage("Blatt 9")},
                WindowEnd::LeftOpen,
                {"Neu S", "alt"},
                {},
                "X1"},
        RunCase{"UnknownTypeOnASheetThatExists",
                kHeader + RecordLine("S1", 7, "Blatt 1", "Neun") + kS2,
                {PassedOverMessage(1, 2, true, {{Why::UnknownType, 2, "S1", "Blatt 1"}})},
                WindowEnd::Closed,
                {"alt", "Zwei"}},
        RunCase{"MissingItemsArePassedOver",
                kHeader + RecordLine("S9", TypeSingleText, "Blatt 1", "Neun") +
                    RecordLine("Q9", TypeTripleText, "Blatt 1", "A@@B@@C") +
                    RecordLine("T9", TypeTextBox, "Blatt 1", "T") +
                    RecordLine("S2", TypeSingleText, "Blatt 1", "S2 liegt auf Blatt 2") + kS1 + kS2,
                {PassedOverMessage(4, 6, true,
                                   {{Why::IdNotOnSheet, 2, "S9", "Blatt 1"},
                                    {Why::IdNotOnSheet, 3, "Q9", "Blatt 1"},
                                    {Why::IdNotOnSheet, 4, "T9", "Blatt 1"},
                                    {Why::IdNotOnSheet, 5, "S2", "Blatt 1"}})},
                WindowEnd::Closed,
                kApplied},
        RunCase{"EmptySheetName",
                kHeader + RecordLine("S1", TypeSingleText, "", "Neu S"),
                {SheetMessage("")},
                WindowEnd::LeftOpen,
                kUnchanged,
                {},
                "S1"},
        RunCase{"FirstRecordUnreadable",
                kHeader + "\"S1\",99999999999,\"Blatt 1\",\"Neu S\"\r\n" + kS2,
                {LineMessage(kPath, 2)},
                WindowEnd::LeftOpen,
                kUnchanged,
                {},
                ""},
        RunCase{"LaterRecordUnreadableAfterBlankLines",
                kHeader + kS1 + "\r\n  \n" + "\"S2\",384307874,\"Blatt 2\",\"Zwei\"!\r\n" + kS2,
                {LineMessage(kPath, 5)},
                WindowEnd::LeftOpen,
                kUnchanged,
                {},
                ""},
        RunCase{"NoTitleBlockPath",
                kHeader + kS1,
                {std::string{pranmor::kNoPathMessage}},
                WindowEnd::None,
                kUnchanged,
                DrawingWithoutFullName},
        RunCase{"FullNameUnreadable",
                kHeader + kS1,
                {std::string{pranmor::kNoPathMessage}},
                WindowEnd::None,
                kUnchanged,
                FullNameUnreadable}),
    NameOf<RunCase>);

TEST(ImportRun, ReadsNoFileWithoutATitleBlockPath) {
  for (const std::string full_name : {"", "Zeichnung1", "Zeichnung1.dft"}) {
    SCOPED_TRACE(full_name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.full_name = full_name;
    Import import(std::move(drawing), kHeader + kS1);
    import.platform.file_system.files[TitleBlockPath(full_name)] = kHeader + kS1;
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{std::string{pranmor::kNoPathMessage}});
    EXPECT_EQ(import.platform.readings.readings, 0);
  }
}

// A value the drawing refuses is reported, naming its record: at the next
// record, which the run then does not apply, or after the last record.
struct WriteFailureCase {
  std::string name;
  std::string records;
  cadsim::Fault fault;
  std::string message;
  WindowEnd window;
  Texts single_texts;
  friend void PrintTo(const WriteFailureCase& c, std::ostream* out) { *out << c.name; }
};

class ImportRunWriteFailure : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(ImportRunWriteFailure, IsReportedAsTheRecordWhoseWriteFailed) {
  const WriteFailureCase& c = GetParam();
  Import import(TwoSheets(), kHeader + c.records);
  import.application.drawing().faults.push_back(c.fault);
  import.Run();

  EXPECT_EQ(import.platform.messages, Texts{c.message});
  EXPECT_EQ(SingleTexts(import), c.single_texts);
  if (c.window == WindowEnd::LeftOpen) {
    EXPECT_TRUE(import.WindowLeftOpen());
  } else {
    EXPECT_TRUE(import.WindowClosedNormally());
    const Texts& log = import.platform.window_log;
    EXPECT_EQ(log[log.size() - 3], "message " + c.message) << "shown before the window is hidden";
  }
}

const cadsim::Fault kS1Refused{.object = "singletext:Blatt 1/S1", .call = "put 7"};

INSTANTIATE_TEST_SUITE_P(
    Table, ImportRunWriteFailure,
    testing::Values(WriteFailureCase{"StopsAtTheNextRecord", kS1 + kS2, kS1Refused, WriteMessage("S1", "Blatt 1", true),
                                     WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"NextRecordsSheetMissing",
                                     kS1 + RecordLine("S9", TypeSingleText, "Blatt 9", "Neun") + kS2, kS1Refused,
                                     WriteMessage("S1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"AfterTheLastRecord",
                                     kS2 + kS1,
                                     kS1Refused,
                                     WriteMessage("S1", "Blatt 1", false),
                                     WindowEnd::Closed,
                                     {"alt", "Zwei"}},
                    WriteFailureCase{"TripleTextPart", RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") + kS2,
                                     cadsim::Fault{.object = "tripletext:Blatt 1/Q1", .call = "put 36"},
                                     WriteMessage("Q1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"TextBoxValueNotKept", RecordLine("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "format:Blatt 1/T1", .call = "put 8"},
                                     KeptValuesMessage("T1", "Blatt 1", {"Format 8"}, true), WindowEnd::LeftOpen,
                                     kUnchanged},
                    WriteFailureCase{"TextBoxValuesNotReadAfterTheLastRecord",
                                     kS2 + RecordLine("T1", TypeTextBox, "Blatt 1", "T"),
                                     cadsim::Fault{.object = "textbox:Blatt 1/T1", .call = "get 20"},
                                     KeptValuesMessage("T1", "Blatt 1", {"Textfeld 20"}, false),
                                     WindowEnd::Closed,
                                     {"alt", "Zwei"}},
                    WriteFailureCase{"TextBoxWithoutFormat", RecordLine("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "textbox:Blatt 1/T1", .call = "get 10"},
                                     KeptValuesMessage("T1", "Blatt 1",
                                                       {"Format 1", "Format 8", "Format 19", "Format 2", "Format 12",
                                                        "Format 16", "Format 15", "Format 5", "Format 17"},
                                                       true),
                                     WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"TextBoxTextAndAValue", RecordLine("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "*", .call = "put 31"},
                                     WriteMessage("T1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged}),
    NameOf<WriteFailureCase>);

TEST(ImportRun, WriteMessagesNameTheRecordInTheMannerOfTheOtherMessages) {
  EXPECT_EQ(WriteMessage("S1", "Blatt 1", true),
            "Wert für S1 auf Blatt = Blatt 1 kann nicht geschrieben werden (Abbruch)");
  EXPECT_EQ(WriteMessage("S1", "Blatt 1", false), "Wert für S1 auf Blatt = Blatt 1 kann nicht geschrieben werden");
  EXPECT_EQ(OpenMessage("D:\\a.xls"), "Schriftfelddatei = D:\\a.xls kann nicht geöffnet werden.");
  EXPECT_EQ(SheetMessage("Blatt 9"), "Blatt = Blatt 9 in Zeichnung nicht gefunden (Abbruch)");
  EXPECT_EQ(KeptValuesMessage("T1", "Blatt 1", {"Format 8", "Textfeld 23"}, true),
            "Text für T1 auf Blatt = Blatt 1 geschrieben, nicht beibehalten: Format 8, Textfeld 23 (Abbruch)");
  EXPECT_EQ(ConnectionLostMessage(0), "Verbindung zu Solid Edge verloren, kein Datensatz übernommen (Abbruch)");
  EXPECT_EQ(ConnectionLostMessage(1), "Verbindung zu Solid Edge verloren, 1 Datensatz übernommen (Abbruch)");
  EXPECT_EQ(ConnectionLostMessage(322), "Verbindung zu Solid Edge verloren, 322 Datensätze übernommen (Abbruch)");
  EXPECT_EQ(LineMessage("D:\\a.xls", 3), "Schriftfelddatei = D:\\a.xls, Zeile 3 kann nicht gelesen werden (Abbruch)");
}

// The CAD application ends in the middle of the file: the records before
// stay applied, the message counts them, and no sheet message follows.
TEST(ImportRun, StopsAtALostConnectionCountingTheRecordsApplied) {
  const struct {
    const char* name;
    cadsim::Fault fault;
    std::int32_t applied;
  } cases[] = {
      {"sheet lookup", {.object = "sheets", .call = "get 0", .from = 1}, 1},
      {"item lookup", {.object = "singletexts:Blatt 2", .call = "call Item"}, 1},
      {"write", {.object = "singletext:Blatt 2/S2", .call = "put 7"}, 1},
      {"kept value written back", {.object = "textbox:Blatt 1/T1", .call = "put 30"}, 2},
      {"connection", {.object = "document", .call = "get 9"}, 0},
  };
  for (const auto& [name, fault, applied] : cases) {
    SCOPED_TRACE(name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults.push_back(fault);
    drawing.faults.back().number = hresults::kDisconnected;
    drawing.faults.back().ends = true;
    Import import(drawing, kHeader + kS1 + kS2 + RecordLine("T1", TypeTextBox, "Blatt 1", "T") + kQ1);
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{ConnectionLostMessage(applied)});
    EXPECT_EQ(import.platform.window_log.back(), "message " + ConnectionLostMessage(applied));
    if (applied > 0) {
      EXPECT_TRUE(import.WindowLeftOpen());
    }
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, applied > 0 ? "Neu S" : "alt");
  }
}

// The count of a lost connection's message is of the records whose values
// reached the drawing: not those passed over, nor one whose write failed.
TEST(ImportRun, ALostConnectionCountsOnlyTheRecordsWhoseValuesReachedTheDrawing) {
  const cadsim::Fault kLostAtThirdSheetLookup{
      .object = "sheets", .call = "get 0", .number = hresults::kDisconnected, .from = 2, .ends = true};
  const struct {
    const char* name;
    std::string records;
    std::vector<cadsim::Fault> faults;
    std::int32_t applied;
    Texts single_texts;
  } cases[] = {
      {"two IDs the sheet lacks",
       RecordLine("S8", TypeSingleText, "Blatt 1", "a") + RecordLine("S9", TypeSingleText, "Blatt 1", "b") + kS1,
       {{.object = "singletexts:Blatt 1",
         .call = "call Item",
         .number = hresults::kDisconnected,
         .from = 2,
         .ends = true}},
       0,
       kUnchanged},
      {"a failed write",
       kS1 + kS2 + kQ1,
       {{.object = "singletext:Blatt 2/S2", .call = "put 7"}, kLostAtThirdSheetLookup},
       1,
       {"Neu S", "alt"}},
      {"an unknown type and a triple value without separators",
       RecordLine("S1", 7, "Blatt 1", "a") + RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B") + kS2 + kS1,
       {kLostAtThirdSheetLookup},
       1,
       {"alt", "Zwei"}},
      {"two records of one item, both applied",
       kS2 + kS1 + kS1 + kQ1,
       {{.object = "sheet:Blatt 1", .call = "get 22530", .number = hresults::kDisconnected, .ends = true}},
       3,
       {"Neu S", "Zwei"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults = c.faults;
    Import import(drawing, kHeader + c.records);
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{ConnectionLostMessage(c.applied)});
    EXPECT_EQ(SingleTexts(import), c.single_texts);
  }
}

// Records that name no item the run can write into are passed over, the
// records after them applied, and one message after the window has closed
// names the first five of them by line, ID and sheet, and says why.
TEST(ImportRun, RecordsPassedOverAreNamedOnceAfterTheWindowHasClosed) {
  const struct {
    const char* name;
    std::string records;
    std::int32_t count;
    std::int32_t of;  // the records of the file
    std::vector<PassedOver> named;
    Texts single_texts;
  } cases[] = {
      {"each reason once",
       RecordLine("0815", TypeTextBox, "Blatt 1", "a") + kS1 + RecordLine("S1", 12345, "Blatt 2", "b") +
           RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B") + kS2 +
           RecordLine("S3", TypeSingleText, "Blatt 2", "c") + RecordLine("S3", TypeSingleText, "Blatt 2", "d"),
       5,
       7,
       {{Why::IdNotOnSheet, 2, "0815", "Blatt 1"},
        {Why::UnknownType, 4, "S1", "Blatt 2"},
        {Why::TripleWithoutSeparators, 5, "Q1", "Blatt 1"},
        {Why::DuplicateId, 7, "S3", "Blatt 2"},
        {Why::DuplicateId, 8, "S3", "Blatt 2"}},
       kApplied},
      {"more than five",
       RecordLine("A", TypeSingleText, "Blatt 1", "a") + RecordLine("B", TypeSingleText, "Blatt 1", "b") +
           RecordLine("C", TypeSingleText, "Blatt 1", "c") + RecordLine("D", TypeSingleText, "Blatt 1", "d") + kS1 +
           RecordLine("E", TypeSingleText, "Blatt 1", "e") + RecordLine("F", TypeTripleText, "Blatt 2", "f") + kS2,
       6,
       8,
       {{Why::IdNotOnSheet, 2, "A", "Blatt 1"},
        {Why::IdNotOnSheet, 3, "B", "Blatt 1"},
        {Why::IdNotOnSheet, 4, "C", "Blatt 1"},
        {Why::IdNotOnSheet, 5, "D", "Blatt 1"},
        {Why::IdNotOnSheet, 7, "E", "Blatt 1"}},
       kApplied},
      {"a record spanning lines, then one without an ID",
       "\"S1\",384307874,\"Blatt 1\",\"zwei\r\nZeilen\"\r\n" + RecordLine("", TypeSingleText, "Blatt 2", "x"),
       1,
       2,
       {{Why::IdNotOnSheet, 4, "", "Blatt 2"}},
       {"zwei\r\nZeilen", "alt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Import import(TwoSheets(), kHeader + c.records);
    import.Run();
    const std::string message = PassedOverMessage(c.count, c.of, true, c.named);
    EXPECT_EQ(import.platform.messages, Texts{message});
    EXPECT_EQ(SingleTexts(import), c.single_texts);
    const Texts& log = import.platform.window_log;
    ASSERT_GE(log.size(), 3U);
    EXPECT_EQ(Texts(log.end() - 3, log.end()), (Texts{"Hide", "remove", "message " + message}));
  }
}

TEST(ImportRun, PassedOverMessageNamesEachRecordAndWhy) {
  EXPECT_EQ(PassedOverMessage(1, 40, true, {{Why::IdNotOnSheet, 4, "815", "Blatt 1"}}),
            "Schriftfelddatei übernommen, aber 1 von 40 Datensätzen übergangen: 815 auf Blatt = Blatt 1 (Zeile 4, ID "
            "nicht auf dem Blatt)");
  EXPECT_EQ(PassedOverMessage(1, 1, false, {{Why::IdNotOnSheet, 2, "815", "Blatt 1"}}),
            "Schriftfelddatei nicht übernommen, 1 von 1 Datensatz übergangen: 815 auf Blatt = Blatt 1 (Zeile 2, ID "
            "nicht auf dem Blatt)");
  EXPECT_EQ(
      PassedOverMessage(7, 7, false,
                        {{Why::UnknownType, 2, "X", "B"},
                         {Why::TripleWithoutSeparators, 3, "Q1", "B"},
                         {Why::DuplicateId, 5, "", "B"}}),
      "Schriftfelddatei nicht übernommen, 7 von 7 Datensätzen übergangen: X auf Blatt = B (Zeile 2, unbekannter "
      "Typ), Q1 auf Blatt = B (Zeile 3, Dreifachtext ohne zwei @@), \"\" auf Blatt = B (Zeile 5, doppelte ID), …");
  EXPECT_EQ(
      PassedOverMessage(1, 12, true,
                        {{.why = Why::Converted,
                          .line = 3,
                          .id = "Nummer",
                          .sheet_name = "Blatt 1",
                          .drawing_text = "0815",
                          .file_text = "815"}}),
      "Schriftfelddatei übernommen, aber 1 von 12 Datensätzen übergangen: Nummer auf Blatt = Blatt 1 (Zeile 3, in "
      "der Zeichnung „0815“, in der Datei „815“: von der Tabellenkalkulation umgewandelt?)");
}

// A stop names only what stopped the run, however many records were passed over before it.
TEST(ImportRun, AStopAfterRecordsPassedOverShowsOnlyItsOwnMessage) {
  const std::string passed_over =
      RecordLine("S9", TypeSingleText, "Blatt 1", "a") + RecordLine("S1", 7, "Blatt 1", "b");
  const struct {
    const char* name;
    std::string records;
    std::vector<cadsim::Fault> faults;
    std::string message;
  } cases[] = {
      {"a sheet the drawing lacks",
       passed_over + RecordLine("S1", TypeSingleText, "Blatt 9", "c"),
       {},
       SheetMessage("Blatt 9")},
      {"a write refused",
       passed_over + kS2 + kS1,
       {{.object = "singletext:Blatt 2/S2", .call = "put 7"}},
       WriteMessage("S2", "Blatt 2", true)},
      {"a write refused at the last record",
       passed_over + kS2,
       {{.object = "singletext:Blatt 2/S2", .call = "put 7"}},
       WriteMessage("S2", "Blatt 2", false)},
      {"a lost connection",
       passed_over + kS2 + kS1,
       {{.object = "singletexts:Blatt 1",
         .call = "call Item",
         .number = hresults::kDisconnected,
         .from = 1,
         .ends = true}},
       ConnectionLostMessage(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults = c.faults;
    Import import(drawing, kHeader + c.records);
    import.Run();
    if (std::string{c.name} == "a write refused at the last record") {
      // Not a stop: the last record's write is reported, and then the records passed over.
      EXPECT_EQ(import.platform.messages,
                (Texts{c.message, PassedOverMessage(2, 3, false,
                                                    {{Why::IdNotOnSheet, 2, "S9", "Blatt 1"},
                                                     {Why::UnknownType, 3, "S1", "Blatt 1"}})}));
    } else {
      EXPECT_EQ(import.platform.messages, Texts{c.message});
    }
  }
}

// Two items of one kind and one name on a sheet (two unnamed text boxes,
// say) give two records the lookup by ID cannot tell apart: the export
// writes both, and the import writes neither. Where each record's value is
// the text of one of those items, the file asks for no change, and nothing
// is said; a record that asks for a change is passed over and named. Each
// item matches one record only.
TEST(ImportRun, RecordsOfOneItemWriteNothingAndAreNamedOnlyWhereTheyAskForAChange) {
  const std::string others =
      RecordLine("S1", TypeTextBox, "Blatt 1", "x") + RecordLine("S2", TypeSingleText, "Blatt 1", "y");
  const std::vector<PassedOver> others_named = {{Why::IdNotOnSheet, 5, "S1", "Blatt 1"},
                                                {Why::IdNotOnSheet, 6, "S2", "Blatt 1"}};
  const struct {
    const char* name;
    std::string first, second;  // the values of the two records of the unnamed boxes
    std::vector<PassedOver> named;
  } cases[] = {
      {"unchanged", "erster", "zweiter", others_named},
      {"unchanged, the other way round", "zweiter", "erster", others_named},
      {"one changed", "erster", "geändert", {{Why::DuplicateId, 4, "", "Blatt 1"}, others_named[0], others_named[1]}},
      {"both the text of one box",
       "erster",
       "erster",
       {{Why::DuplicateId, 4, "", "Blatt 1"}, others_named[0], others_named[1]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.sheets[0].text_boxes.push_back({.id = "", .text = "erster"});
    drawing.sheets[0].text_boxes.push_back({.id = "", .text = "zweiter"});
    Import import(drawing, kHeader + RecordLine("", TypeTextBox, "Blatt 1", c.first) + kS1 +
                               RecordLine("", TypeTextBox, "Blatt 1", c.second) + others + kS2);
    import.Run();
    EXPECT_EQ(import.platform.messages,
              Texts{PassedOverMessage(static_cast<std::int32_t>(c.named.size()), 6, true, c.named)})
        << "one ID of another kind or on another sheet is no duplicate";
    EXPECT_EQ(import.Sheet(0).text_boxes, drawing.sheets[0].text_boxes) << "neither text box was written";
    EXPECT_EQ(SingleTexts(import), kApplied);
    EXPECT_EQ(std::ranges::count(RunCalls(import), "textboxes:Blatt 1 call Item text: byref"), 0)
        << "no item is looked up for a record of several";
  }
}

// An unnamed box whose text spans lines, exported and saved by a spreadsheet
// with LF line breaks, is no change either.
TEST(ImportRun, RecordsOfOneItemInSpreadsheetLineBreaksAskForNoChange) {
  cadsim::Drawing drawing = TwoSheets();
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "zwei\r\nZeilen"});
  drawing.sheets[0].text_boxes.push_back({.id = "", .text = "zweiter"});
  Import import(drawing, kHeader + RecordLine("", TypeTextBox, "Blatt 1", "zweiter") +
                             RecordLine("", TypeTextBox, "Blatt 1", "zwei\nZeilen"));
  import.Run();
  EXPECT_EQ(import.platform.messages, Texts{});
  EXPECT_EQ(import.Sheet(0).text_boxes, drawing.sheets[0].text_boxes);
}

// The exit code tells a caller how the run ended: 0 only when every record
// is in the drawing, one code for a run that finished without some, one for
// each stop, a stop's also where it follows records passed over.
TEST(ImportRun, EndsWithTheExitCodeOfItsEnd) {
  const std::string passed_over = RecordLine("S9", TypeSingleText, "Blatt 1", "a");
  cadsim::Drawing not_a_drawing = TwoSheets();
  not_a_drawing.document_type = 1;
  const auto Faulty = [](const cadsim::Fault& fault) {
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults.push_back(fault);
    return drawing;
  };
  const struct {
    const char* name;
    cadsim::Drawing drawing;
    std::optional<std::string> file;
    std::function<void(ImportPlatform&)> adjust;
    ExitCode code;
  } cases[] = {
      {"every record applied", TwoSheets(), kHeader + kS1 + kS2, {}, ExitCode::Done},
      {"the header alone", TwoSheets(), kHeader, {}, ExitCode::Done},
      {"nothing to change",
       TwoSheets(),
       kHeader + RecordLine("S1", TypeSingleText, "Blatt 1", "alt"),
       {},
       ExitCode::Done},
      {"a record passed over", TwoSheets(), kHeader + passed_over + kS1, {}, ExitCode::Incomplete},
      {"the last value not written", Faulty(kS1Refused), kHeader + kS2 + kS1, {}, ExitCode::Incomplete},
      {"no Solid Edge", TwoSheets(), kHeader + kS1, [](ImportPlatform& platform) { platform.application = {}; },
       ExitCode::NoConnection},
      {"not a drawing", not_a_drawing, kHeader + kS1, {}, ExitCode::NotADrawing},
      {"no file", TwoSheets(), std::nullopt, {}, ExitCode::FileNotOpened},
      {"a workbook", TwoSheets(), std::string{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"} + kS1, {}, ExitCode::Workbook},
      {"no text", TwoSheets(), std::string(100, '\0'), {}, ExitCode::NotText},
      {"a line not read",
       TwoSheets(),
       kHeader + kS1 + "\"S2\",zwei,\"Blatt 2\",\"Zwei\"\r\n",
       {},
       ExitCode::LineNotRead},
      {"a sheet missing after records passed over",
       TwoSheets(),
       kHeader + passed_over + RecordLine("S9", TypeSingleText, "Blatt 9", "Neun"),
       {},
       ExitCode::SheetMissing},
      {"a value not written", Faulty(kS1Refused), kHeader + kS1 + kS2, {}, ExitCode::ValueNotWritten},
      {"connection lost",
       Faulty({.object = "singletext:Blatt 2/S2", .call = "get 7", .number = hresults::kDisconnected}),
       kHeader + kS1 + kS2,
       {},
       ExitCode::ConnectionLost},
      {"no answer",
       Faulty({.object = "singletext:Blatt 2/S2", .call = "get 7", .number = hresults::kCallRejected}),
       kHeader + kS1 + kS2,
       {},
       ExitCode::NoAnswer},
      {"the file changed", TwoSheets(), kHeader + kS1,
       [](ImportPlatform& platform) { platform.readings.second_content = kHeader + kS2; }, ExitCode::FileChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Import import(c.drawing, c.file);
    if (c.adjust) c.adjust(import.platform);
    EXPECT_EQ(import.Run(), c.code);
  }
}

// The user closes the window while the second record is shown: that record
// and the ones after it are not applied, and the message says so with the
// count; no other stop or record is reported.
TEST(ImportRun, AWindowClosedByTheUserCancelsAtTheNextRecord) {
  Import import(TwoSheets(), kHeader + kS1 + kS2);
  int captions = 0;
  import.platform.refuse_window_call = [&](const std::string& call) {
    if (call.starts_with("SetTxtBoxCaption "))++ captions;
  return false;
};
import.platform.window_closed_by_user = [&] { return captions >= 1;
};  // namespace
EXPECT_EQ(import.Run(), ExitCode::Cancelled);
EXPECT_EQ(import.platform.messages, std::vector<std::string>{"Abgebrochen, 1 Datensatz übernommen"});
EXPECT_EQ(import.WrittenMembers(), std::vector<std::string>{"singletext:Blatt 1/S1 7"});
}  // namespace import_test

// The file saved anew between the counting and the applying pass: whatever
// it holds now, the run stops before applying anything, with a message that
// says why and never the sheet message of a sheet the drawing has.
TEST(ImportRun, AFileChangedBetweenItsTwoReadingsStopsTheRunBeforeAnythingIsApplied) {
  const std::string counted = kHeader + kS1 + kS2;
  const struct {
    const char* name;
    std::string counted;
    std::string applied;
  } cases[] = {
      {"longer", counted, counted + RecordLine("S1", TypeSingleText, "Blatt 1", "später") + kS2},
      {"of the same length", counted, kHeader + RecordLine("S1", TypeSingleText, "Blatt 1", "Neu X") + kS2},
      {"shorter", counted, kHeader + kS1},
      {"with a header that cannot be read", counted, "Kopf\r\n" + kS1 + kS2},
      {"with a record that cannot be read", counted, kHeader + kS1 + "\"S2\",\"\"\r\n" + kS2},
      {"mended after a line that could not be read", kHeader + kS1 + "\"S2\",\"\"\r\n", counted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Import import(TwoSheets(), c.counted);
    import.platform.readings.second_content = c.applied;
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{ChangedFileMessage(kPath)});
    EXPECT_EQ(SingleTexts(import), kUnchanged);
    EXPECT_EQ(RunCalls(import), Texts{}) << "no sheet was looked up";
    EXPECT_TRUE(import.WindowLeftOpen());
  }
}

TEST(ImportRun, AFileReadTheSameInAnotherEncodingIsNoChange) {
  Import import(TwoSheets(), kHeader + kS1 + kS2);
  import.platform.readings.second_content = "\xEF\xBB\xBF" + kHeader + kS1 + kS2;
  import.Run();
  EXPECT_EQ(import.platform.messages, Texts{});
  EXPECT_EQ(SingleTexts(import), kApplied);
}

}  // namespace titleblock
}  // namespace import_test

}  // namespace titleblock
