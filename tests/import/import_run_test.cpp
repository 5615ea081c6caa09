#include "import/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/import/import_fixture.h"

namespace titleblock {

namespace import_test {
namespace {

using pranmor::ConnectionLostMessage;
using pranmor::KeptValuesMessage;
using pranmor::LineMessage;
using pranmor::OpenMessage;
using pranmor::SheetMessage;
using pranmor::WriteMessage;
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
  Import import(TwoSheets(),
                kHeader + Line("T1", TypeTextBox, "Blatt 1", "Neu T") + Line("S1", TypeSingleText, "Blatt 1", "Neu S") +
                    Line("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") + Line("S2", TypeSingleText, "Blatt 2", "Zwei"));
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
  EXPECT_EQ(import.platform.file_system.temporaries.size(), 0u);
}

TEST(ImportRun, LooksTheSheetUpOnceForRecordsOnItAndEachItemAfreshSoThatTheLaterOfTwoValuesStays) {
  Import import(TwoSheets(), kHeader + Line("S1", TypeSingleText, "Blatt 1", "erst") +
                                 Line("S1", TypeSingleText, "Blatt 1", "zweit"));
  import.Run();

  // The item is taken as its role only once its text is known to change.
  const Texts item_lookup = {
      "singletexts:Blatt 1 call Item text:S1 byref",
      "singletext:Blatt 1/S1 get 7",
      "singletext:Blatt 1/S1 as SingleTextItem",
  };
  Texts expected = {
      "document get 4197",
      "sheets as SheetCollection",
      "sheets get 0 text:Blatt 1 byval",
      "sheet:Blatt 1 as DrawingSheet",
      "sheet:Blatt 1 get 6147",
  };
  expected.insert(expected.end(), item_lookup.begin(), item_lookup.end());
  expected.push_back("singletext:Blatt 1/S1 put 7 text:erst byref");
  expected.insert(expected.end(), item_lookup.begin(), item_lookup.end());
  expected.push_back("singletext:Blatt 1/S1 put 7 text:zweit byref");
  EXPECT_EQ(RunCalls(import), expected);
  EXPECT_EQ(SingleTexts(import), (Texts{"zweit", "alt"}));
}

TEST(ImportRun, ReachesATripleTextItemWithTwoCallsReadsItsThreePartsAndWritesThemInOrder) {
  Import import(TwoSheets(), kHeader + Line("Q1", TypeTripleText, "Blatt 1", "A@@B@@C"));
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
  friend void PrintTo(const TripleCase& c, std::ostream* out) { *out << c.value; }
};

class ImportTriple : public testing::TestWithParam<TripleCase> {};

TEST_P(ImportTriple, SplitsTheValueAtItsFirstTwoSeparators) {
  const TripleCase& c = GetParam();
  Import import(TwoSheets(), kHeader + Line("Q1", TypeTripleText, "Blatt 1", c.value));
  import.Run();
  const cadsim::TripleText& item = import.Sheet(0).triple_texts[0];
  EXPECT_EQ((std::array<std::string, 3>{item.texts[0], item.texts[1], item.texts[2]}), c.texts);
  EXPECT_EQ(import.platform.messages, Texts{});
}

INSTANTIATE_TEST_SUITE_P(Table, ImportTriple,
                         testing::Values(TripleCase{"A@@B@@C", {"A", "B", "C"}}, TripleCase{"A@@B@@", {"A", "B", ""}},
                                         TripleCase{"@@@@", {"", "", ""}}, TripleCase{"A@@B@@C@@D", {"A", "B", "C@@D"}},
                                         TripleCase{"A@@B", {"x", "y", "z"}}, TripleCase{"ABC", {"x", "y", "z"}}));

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

const std::string kS1 = Line("S1", TypeSingleText, "Blatt 1", "Neu S");
const std::string kS2 = Line("S2", TypeSingleText, "Blatt 2", "Zwei");
const Texts kUnchanged{"alt", "alt"};
const Texts kApplied{"Neu S", "Zwei"};

INSTANTIATE_TEST_SUITE_P(
    Checks, ImportRunCase,
    testing::Values(
        RunCase{"NoFile", std::nullopt, {OpenMessage(kPath)}, WindowEnd::None, kUnchanged},
        RunCase{"HeaderOnly", kHeader, {}, WindowEnd::None, kUnchanged},
        RunCase{"ZeroBytes", "", {}, WindowEnd::Closed, kUnchanged, {}, {},
                {"create", "SetBarMinimum 1", "SetBarMaximum -1", "SetBarValue 1", "Show", "Hide", "remove"}},
        RunCase{"SecondOpenFails", kHeader + kS1, {OpenMessage(kPath)}, WindowEnd::LeftOpen, kUnchanged,
                [](Import& import) {
  import.platform.readings.fail_second = true; }},
        RunCase{"WindowStartRefused", kHeader + kS1, {OpenMessage(kPath)}, WindowEnd::LeftOpen, kUnchanged,
                [](Import& import) {
  import.platform.refuse_window_call = [](const std::string& call) { return call == "SetBarValue 1";
                  };
}
},
        RunCase{"CountingReadFails", kHeader + kS1 + "\"S2\",zwei,\"Blatt 2\",\"Zwei\"\r\n",
                {LineMessage(kPath, 3)}, WindowEnd::LeftOpen, kUnchanged},
        RunCase{"HeaderAloneUnreadable", "\"TextboxID\",\"Type\"\r\n", {LineMessage(kPath, 1)},
                WindowEnd::LeftOpen, kUnchanged, {}, {},
                {"create", "SetBarMinimum 1", "SetBarMaximum 0", "SetBarValue 1", "Show",
                 "message " + LineMessage(kPath, 1)}},
        RunCase{"MissingSheetInTheMiddle",
                kHeader + kS1 + Line("S9", TypeSingleText, "Blatt 9", "Neun") + kS2,
                {SheetMessage("Blatt 9")}, WindowEnd::LeftOpen, {"Neu S", "alt"}, {}, "S9"},
        RunCase{"MissingSheetOfAnUnknownType", kHeader + kS1 + Line("X1", 7, "Blatt 9", "Neun") + kS2,
                {SheetMessage("Blatt 9")}, WindowEnd::LeftOpen, {"Neu S", "alt"}, {}, "X1"},
        RunCase{"UnknownTypeOnASheetThatExists", kHeader + Line("S1", 7, "Blatt 1", "Neun") + kS2, {},
                WindowEnd::Closed, {"alt", "Zwei"}},
        RunCase{"MissingItemsArePassedOver",
                kHeader + Line("S9", TypeSingleText, "Blatt 1", "Neun") +
                    Line("Q9", TypeTripleText, "Blatt 1", "A@@B@@C") + Line("T9", TypeTextBox, "Blatt 1", "T") +
                    Line("S2", TypeSingleText, "Blatt 1", "S2 liegt auf Blatt 2") + kS1 + kS2,
                {}, WindowEnd::Closed, kApplied},
        RunCase{"EmptySheetName", kHeader + Line("S1", TypeSingleText, "", "Neu S"), {SheetMessage("")},
                WindowEnd::LeftOpen, kUnchanged, {}, "S1"},
        RunCase{"FirstRecordUnreadable", kHeader + "\"S1\",99999999999,\"Blatt 1\",\"Neu S\"\r\n" + kS2,
                {LineMessage(kPath, 2)}, WindowEnd::LeftOpen, kUnchanged, {}, ""},
        RunCase{"LaterRecordUnreadableAfterBlankLines",
                kHeader + kS1 + "\r\n  \n" + "\"S2\",384307874,\"Blatt 2\",\"Zwei\"!\r\n" + kS2,
                {LineMessage(kPath, 5)}, WindowEnd::LeftOpen, kUnchanged, {}, ""},
        RunCase{"HeaderUnreadableOnTheSecondReading", kHeader + kS1 + kS2, {LineMessage(kPath, 1)},
                WindowEnd::LeftOpen, kUnchanged,
                [](Import& import) {
  import.platform.readings.second_content = "Kopf\r\n" + kS1 + kS2; },
                "S1"},
        RunCase{"RecordUnreadableOnTheSecondReading", kHeader + kS1 + kS2, {LineMessage(kPath, 3)},
                WindowEnd::LeftOpen, {"Neu S", "alt"},
                [](Import& import) {
  import.platform.readings.second_content = kHeader + kS1 + "\"S2\",\"\"\r\n" + kS2;
                },
                "S1"},
        RunCase{"NoTitleBlockPath", kHeader + kS1, {std::string{pranmor::kNoPathMessage}}, WindowEnd::None,
                kUnchanged, [](Import& import) {
  import.application.drawing().full_name.clear(); }},
        RunCase{"FullNameUnreadable", kHeader + kS1, {std::string{pranmor::kNoPathMessage}}, WindowEnd::None,
                kUnchanged,
                [](Import& import) {
  import.application.drawing().faults.push_back(cadsim::Fault{.object = "document", .call = "get 9"});
                }}),
    [](const testing::TestParamInfo<RunCase>& info) {
  return info.param.name; });

TEST(ImportRun, ReadsNoFileWithoutATitleBlockPath) {
  cadsim::Drawing drawing = TwoSheets();
  drawing.full_name.clear();
  Import import(std::move(drawing), kHeader + kS1);
  import.platform.file_system.files[".xls"] = kHeader + kS1;
  import.Run();
  EXPECT_EQ(import.platform.readings.readings, 0);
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

class ImportWriteFailure : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(ImportWriteFailure, IsReportedAsTheRecordWhoseWriteFailed) {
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
    Table, ImportWriteFailure,
    testing::Values(WriteFailureCase{"StopsAtTheNextRecord", kS1 + kS2, kS1Refused, WriteMessage("S1", "Blatt 1", true),
                                     WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"NextRecordsSheetMissing",
                                     kS1 + Line("S9", TypeSingleText, "Blatt 9", "Neun") + kS2, kS1Refused,
                                     WriteMessage("S1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"AfterTheLastRecord",
                                     kS2 + kS1,
                                     kS1Refused,
                                     WriteMessage("S1", "Blatt 1", false),
                                     WindowEnd::Closed,
                                     {"alt", "Zwei"}},
                    WriteFailureCase{"TripleTextPart", Line("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") + kS2,
                                     cadsim::Fault{.object = "tripletext:Blatt 1/Q1", .call = "put 36"},
                                     WriteMessage("Q1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"TextBoxValueNotKept", Line("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "format:Blatt 1/T1", .call = "put 8"},
                                     KeptValuesMessage("T1", "Blatt 1", {"Format 8"}, true), WindowEnd::LeftOpen,
                                     kUnchanged},
                    WriteFailureCase{"TextBoxValuesNotReadAfterTheLastRecord",
                                     kS2 + Line("T1", TypeTextBox, "Blatt 1", "T"),
                                     cadsim::Fault{.object = "textbox:Blatt 1/T1", .call = "get 20"},
                                     KeptValuesMessage("T1", "Blatt 1", {"Textfeld 20"}, false),
                                     WindowEnd::Closed,
                                     {"alt", "Zwei"}},
                    WriteFailureCase{"TextBoxWithoutFormat", Line("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "textbox:Blatt 1/T1", .call = "get 10"},
                                     KeptValuesMessage("T1", "Blatt 1",
                                                       {"Format 1", "Format 8", "Format 19", "Format 2", "Format 12",
                                                        "Format 16", "Format 15", "Format 5", "Format 17"},
                                                       true),
                                     WindowEnd::LeftOpen, kUnchanged},
                    WriteFailureCase{"TextBoxTextAndAValue", Line("T1", TypeTextBox, "Blatt 1", "T") + kS2,
                                     cadsim::Fault{.object = "*", .call = "put 31"},
                                     WriteMessage("T1", "Blatt 1", true), WindowEnd::LeftOpen, kUnchanged}),
    [](const testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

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
    Import import(drawing, kHeader + kS1 + kS2 + Line("T1", TypeTextBox, "Blatt 1", "T") + kS1);
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{ConnectionLostMessage(applied)});
    EXPECT_EQ(import.platform.window_log.back(), "message " + ConnectionLostMessage(applied));
    if (applied > 0) {
      EXPECT_TRUE(import.WindowLeftOpen());
    }
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, applied > 0 ? "Neu S" : "alt");
  }
}

// A write fails, and the connection is lost at the next record: the record
// that was not written is not counted among those applied.
TEST(ImportRun, ALostConnectionAfterAFailedWriteCountsOnlyTheRecordsBeforeIt) {
  cadsim::Drawing drawing = TwoSheets();
  drawing.faults.push_back({.object = "singletext:Blatt 2/S2", .call = "put 7"});
  drawing.faults.push_back(
      {.object = "sheets", .call = "get 0", .number = hresults::kDisconnected, .from = 2, .ends = true});
  Import import(drawing, kHeader + kS1 + kS2 + Line("T1", TypeTextBox, "Blatt 1", "T") + kS1);
  import.Run();
  EXPECT_EQ(import.platform.messages, Texts{ConnectionLostMessage(1)});
  EXPECT_EQ(import.Sheet(0).single_texts[0].text, "Neu S");
  EXPECT_EQ(import.Sheet(1).single_texts[0].text, "alt");
}

}  // namespace
}  // namespace import_test

}  // namespace titleblock
