// What an import writes, record by record (RecordWriter): only what the file
// changes, with one sheet lookup for the records on a sheet.
#include "import/record_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import/import_run.h"
#include "tests/import/import_fixture.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace import_test {
namespace {

using Texts = std::vector<std::string>;

// Three sheets with text boxes (one of several lines), single and triple texts.
cadsim::Drawing ThreeSheets() {
  cadsim::Drawing drawing = TwoSheets();
  drawing.sheets[0].text_boxes.push_back({.id = "T2", .text = "Zeile 1\r\nZeile 2"});
  drawing.sheets[1].triple_texts.push_back({.id = "Q2", .texts = {"a\r\nb", "", "\"c\""}});
  drawing.sheets.push_back(cadsim::Sheet{
      .name = "Blatt 3", .text_boxes = {{.id = "T1", .text = ""}}, .single_texts = {{.id = "S1", .text = "drei"}}});
  return drawing;
}

// The title-block file an export of `drawing` writes, with `edit` applied to its records first.
std::string FileOf(const cadsim::Drawing& drawing,
                   const std::function<void(std::vector<TitleBlockRecord>&)>& edit = {}) {
  std::vector<TitleBlockRecord> records = TitleBlockRecordsOf(drawing);
  if (edit) edit(records);
  return TitleBlockFileWith(records);
}

// The sheets looked up by name, in order: "text:Blatt 1".
Texts SheetLookups(const Import& import) {
  Texts names;
  for (const cadsim::Call& call : import.application.calls())
    if (call.object == "sheets" && call.call == "get 0") names.push_back(call.argument);
  return names;
}

bool CallsOnAFormat(const Import& import) {
  return std::ranges::any_of(import.application.calls(),
                             [](const cadsim::Call& call) { return call.object.starts_with("format:"); });
}

// What UpdateTextBox writes into the text box `box` ("Blatt 1/T1"): the text,
// then the fourteen values kept around that write.
Texts TextBoxWrites(const std::string& box) {
  Texts written{"textbox:" + box + " 31"};
  for (const char* member : {"19", "1", "8", "2", "12", "16", "15", "5", "17"})
    written.push_back("format:" + box + " " + member);
  for (const char* member : {"20", "13", "14", "23", "30"}) written.push_back("textbox:" + box + " " + member);
  return written;
}

TEST(RecordWrite, AnUnchangedFileWritesNothingAndLooksEachSheetUpOnce) {
  const cadsim::Drawing drawing = ThreeSheets();
  Import import(drawing, FileOf(drawing));
  import.Run();

  EXPECT_EQ(import.platform.messages, Texts{});
  EXPECT_TRUE(import.WindowClosedNormally());
  EXPECT_EQ(import.WrittenMembers(), Texts{});
  EXPECT_EQ(SheetLookups(import), (Texts{"text:Blatt 1", "text:Blatt 2", "text:Blatt 3"}));
  EXPECT_FALSE(CallsOnAFormat(import)) << "no kept value read for a text box left alone";
  EXPECT_EQ(import.application.drawing().sheets, drawing.sheets);
}

TEST(RecordWrite, WritesOnlyTheChangedTextsAndOfATripleTextOnlyItsChangedParts) {
  const cadsim::Drawing drawing = ThreeSheets();
  Import import(drawing, FileOf(drawing, [](std::vector<TitleBlockRecord>& records) {
                  for (TitleBlockRecord& record : records) {
                    if (record.sheet_name == "Blatt 1" && record.id == "S1") record.value = "neu";
                    if (record.sheet_name == "Blatt 1" && record.id == "Q1") record.value = "x@@neu@@z";
                    if (record.sheet_name == "Blatt 3" && record.id == "T1") record.value = "leer war";
                  }
                }));
  import.Run();

  EXPECT_EQ(import.platform.messages, Texts{});
  Texts written{"singletext:Blatt 1/S1 7", "tripletext:Blatt 1/Q1 36"};
  const Texts box_written = TextBoxWrites("Blatt 3/T1");
  written.insert(written.end(), box_written.begin(), box_written.end());
  EXPECT_EQ(import.WrittenMembers(), written);
  EXPECT_EQ(import.Sheet(0).single_texts[0].text, "neu");
  const cadsim::TextBox& box = import.Sheet(2).text_boxes[0];
  EXPECT_EQ(box.text, "leer war");
  EXPECT_EQ(box.format, drawing.sheets[2].text_boxes[0].format);
  EXPECT_EQ(box.own, drawing.sheets[2].text_boxes[0].own);
  EXPECT_EQ(import.Sheet(0).triple_texts[0].texts[1], "neu");
}

// Spreadsheets save a line break inside a cell as LF: a text that differs
// only in that is left as it is; an edited one takes the item's form.
TEST(RecordWrite, LineBreaksOfAnotherFormAreNoChangeAndAnEditedTextKeepsTheItemsForm) {
  const struct {
    std::string current, value, written;  // empty `written`: nothing written
  } cases[] = {
      {"a\r\nb", "a\nb", ""},
      {"a\r\nb", "a\rb", ""},
      {"a\nb", "a\r\nb", ""},
      {"a\r\nb", "a\nc", "a\r\nc"},
      {"a\rb\rc", "a\nb\r\nd", "a\rb\rd"},
      {"ab", "a\nb", "a\nb"},
      {"a\r\nb\nc", "a\nb\nd", "a\nb\nd"},
      {"a\r\nb", "a b", "a b"},
      {"a\r\nb", "a\n\nb", "a\r\n\r\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.current) + " <- " + testing::PrintToString(c.value));
    cadsim::Drawing drawing = TwoSheets();
    drawing.sheets[0].single_texts[0].text = c.current;
    drawing.sheets[0].text_boxes[0].text = c.current;
    drawing.sheets[0].triple_texts[0].texts[2] = c.current;
    Import import(drawing, FileOf(drawing, [&](std::vector<TitleBlockRecord>& records) {
                    for (TitleBlockRecord& record : records)
                      if (record.sheet_name == "Blatt 1")
                        record.value = record.type == TypeTripleText ? "x@@y@@" + c.value : c.value;
                  }));
    import.Run();

    EXPECT_EQ(import.platform.messages, Texts{});
    const std::string expected = c.written.empty() ? c.current : c.written;
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, expected);
    EXPECT_EQ(import.Sheet(0).text_boxes[0].text, expected);
    EXPECT_EQ(import.Sheet(0).triple_texts[0].texts[2], expected);
    Texts written;
    if (!c.written.empty()) {
      written = TextBoxWrites("Blatt 1/T1");
      written.insert(written.end(), {"singletext:Blatt 1/S1 7", "tripletext:Blatt 1/Q1 37"});
    }
    EXPECT_EQ(import.WrittenMembers(), written);
  }
}

// A failing call on the kept sheet or collection makes the record look its
// sheet up afresh: where the sheet is still there the record is applied,
// where it has gone the run stops with the sheet message, as for any sheet
// the drawing lacks.
TEST(RecordWrite, AFailureOnAKeptObjectLooksTheSheetUpAgain) {
  const std::string file = kHeader + RecordLine("S1", TypeSingleText, "Blatt 1", "eins") +
                           RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") +
                           RecordLine("T1", TypeTextBox, "Blatt 1", "neu") +
                           RecordLine("S2", TypeSingleText, "Blatt 2", "zwei");
  const struct {
    const char* name;
    std::vector<cadsim::Fault> faults;
    Texts messages;
    std::string triple_first;
  } cases[] = {
      {"kept sheet fails once", {{.object = "sheet:Blatt 1", .call = "get 22530"}}, {}, "A"},
      {"kept collection fails once", {{.object = "singletexts:Blatt 1", .call = "call Item", .from = 1}}, {}, "A"},
      {"sheet gone",
       {{.object = "sheet:Blatt 1", .call = "get 22530", .times = 0},
        {.object = "sheets", .call = "get 0", .from = 1, .times = 0, .argument = "text:Blatt 1"}},
       {pranmor::SheetMessage("Blatt 1")},
       "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults = c.faults;
    Import import(drawing, file);
    import.Run();
    EXPECT_EQ(import.platform.messages, c.messages);
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, "eins");
    EXPECT_EQ(import.Sheet(0).triple_texts[0].texts[0], c.triple_first);
    EXPECT_EQ(import.Sheet(1).single_texts[0].text, c.messages.empty() ? "zwei" : "alt");
  }
}

// A file of another drawing: its sheets are there, its IDs are not. The
// second record on a kept sheet looks the sheet up afresh once; every record
// after it costs its one lookup, no more than a record that is written
// (lookup, read, conversion, write), and not a sheet's lookup on top.
TEST(RecordWrite, RecordsWhoseIdsTheSheetLacksCostOneLookupEach) {
  constexpr int kRecords = 20;
  const struct {
    const char* name;
    std::int32_t type;
    const char* value;
  } kinds[] = {
      {"single texts", TypeSingleText, "v"},
      {"triple texts", TypeTripleText, "a@@b@@c"},
      {"text boxes", TypeTextBox, "v"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::string file = kHeader;
    for (int record = 1; record <= kRecords; ++record)
      file += RecordLine(Numbered("X", record), kind.type, "Blatt 1", kind.value);
    file += RecordLine("S2", TypeSingleText, "Blatt 2", "zwei");
    Import import(TwoSheets(), file);
    import.Run();

    EXPECT_EQ(import.Sheet(1).single_texts[0].text, "zwei");
    EXPECT_EQ(SheetLookups(import), (Texts{"text:Blatt 1", "text:Blatt 1", "text:Blatt 2"}));
    // The calls of Blatt 1's records: from the first sheet lookup to Blatt 2's.
    std::vector<std::size_t> sheet_lookups;
    std::size_t item_lookups = 0;
    const std::vector<cadsim::Call>& calls = import.application.calls();
    for (std::size_t at = 0; at < calls.size(); ++at) {
      if (calls[at].call == "get 4197") sheet_lookups.push_back(at);
      if (calls[at].call == "call Item" && calls[at].object == "singletexts:Blatt 2") break;
      if (calls[at].call == "call Item") ++item_lookups;
    }
    ASSERT_EQ(sheet_lookups.size(), 3U);
    const std::size_t on_blatt_1 = sheet_lookups[2] - sheet_lookups[0];
    EXPECT_EQ(item_lookups, kRecords + 1);
    // The sheet's two lookups (collection, default member, each taken as its
    // role), its collection read twice, and one lookup per record and one more.
    EXPECT_EQ(on_blatt_1, 2 * 4 + 2 + kRecords + 1);
  }
}

// The record's own read of the item failing: the value is written as it stands.
TEST(RecordWrite, AnItemWhoseTextCannotBeReadIsWritten) {
  for (const char* object : {"singletext:Blatt 1/S1", "textbox:Blatt 1/T1"}) {
    SCOPED_TRACE(object);
    cadsim::Drawing drawing = TwoSheets();
    drawing.faults.push_back({.object = object, .call = object[0] == 's' ? "get 7" : "get 31"});
    Import import(drawing, kHeader + RecordLine("S1", TypeSingleText, "Blatt 1", "neu") +
                               RecordLine("T1", TypeTextBox, "Blatt 1", "neu"));
    import.Run();
    EXPECT_EQ(import.platform.messages, Texts{});
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, "neu");
    EXPECT_EQ(import.Sheet(0).text_boxes[0].text, "neu");
    EXPECT_EQ(import.Sheet(0).text_boxes[0].format, cadsim::InitialFormat());
  }
}

// A file as a spreadsheet program saves it after one edit: number and date
// cells, and texts without separators, without quotes. The values it made of
// a text box's or single text's text are kept out of the drawing and named
// with both texts; the edits and a value changed on purpose in quotes are
// written.
TEST(RecordWrite, AValueASpreadsheetMadeOfAnItemsTextIsKeptOutOfTheDrawingAndNamed) {
  cadsim::Drawing drawing{.full_name = kFullName};
  drawing.sheets.push_back(
      cadsim::Sheet{.name = "Blatt 1",
                    .text_boxes = {{.id = "Nummer", .text = "0815"}, {.id = "Datum", .text = "1-2"}},
                    .single_texts = {{.id = "Maßstab", .text = "1:2"},
                                     {.id = "Preis", .text = "12,50"},
                                     {.id = "Artikel", .text = "004711"},
                                     {.id = "Menge", .text = "1E5"},
                                     {.id = "Index", .text = "A"}},
                    .triple_texts = {{.id = "Q", .texts = {"1", "2", "3"}}}});
  const std::string file =
      "TextboxID,Type,Sheetname,Value\n"
      "Nummer,2004510816,Blatt 1,815\n"
      "Datum,2004510816,Blatt 1,01. Feb\n"
      "Maßstab,384307874,Blatt 1,01:02:00\n"
      "Preis,384307874,Blatt 1,\"12,51\"\n"
      "Artikel,384307874,Blatt 1,4712\n"
      "Menge,384307874,Blatt 1,\"100000\"\n"
      "Index,384307874,Blatt 1,B\n"
      "Q,77832960,Blatt 1,1@@2@@03\n";
  Import import(drawing, file);
  EXPECT_EQ(import.Run(), ExitCode::Incomplete);

  EXPECT_EQ(import.platform.messages, Texts{pranmor::PassedOverMessage(3, 8, true,
                                                                       {{.why = pranmor::PassedOver::Why::Converted,
                                                                         .line = 2,
                                                                         .id = "Nummer",
                                                                         .sheet_name = "Blatt 1",
                                                                         .drawing_text = "0815",
                                                                         .file_text = "815"},
                                                                        {.why = pranmor::PassedOver::Why::Converted,
                                                                         .line = 3,
                                                                         .id = "Datum",
                                                                         .sheet_name = "Blatt 1",
                                                                         .drawing_text = "1-2",
                                                                         .file_text = "01. Feb"},
                                                                        {.why = pranmor::PassedOver::Why::Converted,
                                                                         .line = 4,
                                                                         .id = "Maßstab",
                                                                         .sheet_name = "Blatt 1",
                                                                         .drawing_text = "1:2",
                                                                         .file_text = "01:02:00"}})});
  const cadsim::Sheet& sheet = import.Sheet(0);
  EXPECT_EQ(sheet.text_boxes, drawing.sheets[0].text_boxes) << "neither text box written";
  Texts single_texts;
  for (const cadsim::SingleText& item : sheet.single_texts) single_texts.push_back(item.text);
  EXPECT_EQ(single_texts, (Texts{"1:2", "12,51", "4712", "100000", "B"}));
  EXPECT_EQ(sheet.triple_texts[0].texts[2], "03") << "a triple value is never one cell's number";
  EXPECT_EQ(import.WrittenMembers(),
            (Texts{"singletext:Blatt 1/Preis 7", "singletext:Blatt 1/Artikel 7", "singletext:Blatt 1/Menge 7",
                   "singletext:Blatt 1/Index 7", "tripletext:Blatt 1/Q 37"}));
}

// A copied row, the copy changed: where the sheet holds one item of the ID,
// every record of it is applied in the order of the file, and the later
// value stays, the item's own text among them.
TEST(RecordWrite, RecordsOfAnItemThatStandsOnceOnItsSheetAreAppliedInFileOrder) {
  const struct {
    const char* name;
    Texts values;  // of S1, T1 and Q1 alike, in file order
    std::string last;
  } cases[] = {
      {"two values", {"erster", "zweiter"}, "zweiter"},
      {"the text it had, then another", {"alt", "neu"}, "neu"},
      {"another, then the text it had", {"neu", "alt"}, "alt"},
      {"three", {"a", "b", "c"}, "c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cadsim::Drawing drawing = TwoSheets();
    drawing.sheets[0].text_boxes[0].text = "alt";
    drawing.sheets[0].triple_texts[0].texts[2] = "alt";
    std::string file = kHeader;
    for (const std::string& value : c.values)
      file += RecordLine("S1", TypeSingleText, "Blatt 1", value) + RecordLine("T1", TypeTextBox, "Blatt 1", value) +
              RecordLine("Q1", TypeTripleText, "Blatt 1", "x@@y@@" + value);
    Import import(drawing, file);
    EXPECT_EQ(import.Run(), ExitCode::Done);
    EXPECT_EQ(import.platform.messages, Texts{});
    EXPECT_EQ(import.Sheet(0).single_texts[0].text, c.last);
    EXPECT_EQ(import.Sheet(0).text_boxes[0].text, c.last);
    EXPECT_EQ(import.Sheet(0).text_boxes[0].format, drawing.sheets[0].text_boxes[0].format);
    EXPECT_EQ(import.Sheet(0).triple_texts[0].texts[2], c.last);
    EXPECT_EQ(import.Sheet(1).single_texts[0].text, "alt") << "S2 of the other sheet untouched";
  }
}

TEST(RecordWrite, SameTextTakesTheThreeFormsOfLineBreakAlike) {
  EXPECT_TRUE(pranmor::SameText("a\r\nb\rc\nd", "a\nb\nc\r\nd"));
  EXPECT_TRUE(pranmor::SameText("", ""));
  EXPECT_FALSE(pranmor::SameText("a\r\n", "a\n\n"));
  EXPECT_FALSE(pranmor::SameText("a\n", "a"));
  EXPECT_FALSE(pranmor::SameText("\"a\"", "a"));
}

}  // namespace
}  // namespace import_test

}  // namespace titleblock
