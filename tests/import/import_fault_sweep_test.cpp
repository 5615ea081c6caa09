// Every automation call of a small import made to fail, one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "import/import_run.h"
#include "tests/import/import_fixture.h"

namespace titleblock {

namespace import_test {
namespace {

const std::string kRecords =
    RecordLine("T1", TypeTextBox, "Blatt 1", "Neu T") + RecordLine("S1", TypeSingleText, "Blatt 1", "Neu S") +
    RecordLine("Q1", TypeTripleText, "Blatt 1", "A@@B@@C") + RecordLine("S2", TypeSingleText, "Blatt 2", "Zwei");

// What each record may leave in its item, by "sheet/ID": its value, or for a
// triple text its three parts.
const std::map<std::string, std::vector<std::string>> kNamedValues{
    {"Blatt 1/T1", {"Neu T"}}, {"Blatt 1/S1", {"Neu S"}}, {"Blatt 1/Q1", {"A", "B", "C"}}, {"Blatt 2/S2", {"Zwei"}}};

bool Allowed(const std::string& item, const std::string& text) {
  const auto named = kNamedValues.find(item);
  return named != kNamedValues.end() && std::ranges::find(named->second, text) != named->second.end();
}

// Every item that changed is one a record names, holding that record's value or a part of it.
void ExpectOnlyNamedItemsChanged(const std::vector<cadsim::Sheet>& before, const std::vector<cadsim::Sheet>& after) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t s = 0; s < after.size(); ++s) {
    const std::string sheet = after[s].name + "/";
    for (std::size_t i = 0; i < after[s].text_boxes.size(); ++i) {
      const cadsim::TextBox& box = after[s].text_boxes[i];
      if (box == before[s].text_boxes[i]) continue;
      EXPECT_TRUE(kNamedValues.contains(sheet + box.id)) << sheet + box.id;
      if (box.text != before[s].text_boxes[i].text) {
        EXPECT_TRUE(Allowed(sheet + box.id, box.text)) << box.text;
      }
    }
    for (std::size_t i = 0; i < after[s].single_texts.size(); ++i) {
      const cadsim::SingleText& item = after[s].single_texts[i];
      if (item != before[s].single_texts[i]) {
        EXPECT_TRUE(Allowed(sheet + item.id, item.text)) << sheet + item.id;
      }
    }
    for (std::size_t i = 0; i < after[s].triple_texts.size(); ++i) {
      const cadsim::TripleText& item = after[s].triple_texts[i];
      for (std::size_t part = 0; part < 3; ++part) {
        if (item.texts[part] == before[s].triple_texts[i].texts[part]) continue;
        EXPECT_TRUE(Allowed(sheet + item.id, item.texts[part])) << sheet + item.id;
        EXPECT_EQ(item.texts[part], kNamedValues.at(sheet + item.id)[part]) << "a part in another part's place";
      }
    }
  }
}

// The calls that find an item by its ID; a failure there passes the record over without a word.
bool IsItemLookup(const cadsim::Call& call) {
  const bool collection_read = call.object.starts_with("sheet:") &&
                               (call.call == "get 8193" || call.call == "get 6147" || call.call == "get 22530");
  const bool item_taken_as_its_role = call.call.starts_with("as ") && !call.object.starts_with("format:") &&
                                      (call.object.starts_with("textbox:") || call.object.starts_with("singletext:") ||
                                       call.object.starts_with("tripletext:"));
  return collection_read || call.call == "call Item" || item_taken_as_its_role;
}

TEST(ImportFaultSweep, EveryFailingCallIsReportedOrHarmlessAndNoValueReachesAnotherItem) {
  const cadsim::Drawing initial = TwoSheets();
  Import clean(initial, kHeader + kRecords);
  clean.Run();
  ASSERT_EQ(clean.platform.messages, std::vector<std::string>{});
  const std::vector<cadsim::Call> calls = clean.application.calls();
  const std::vector<cadsim::Sheet> without_fault = clean.application.drawing().sheets;
  ASSERT_GT(calls.size(), 60U);

  std::map<std::pair<std::string, std::string>, int> occurrences;
  for (const cadsim::Call& call : calls) {
    const int occurrence = occurrences[{call.object, call.call}]++;
    SCOPED_TRACE(call.Text() + " #" + std::to_string(occurrence));
    cadsim::Drawing drawing = initial;
    drawing.faults.push_back(cadsim::Fault{.object = call.object, .call = call.call, .from = occurrence});
    Import import(std::move(drawing), kHeader + kRecords);
    import.Run();

    const std::vector<cadsim::Sheet>& after = import.application.drawing().sheets;
    // A call on an object kept from an earlier record is made again after it failed.
    ASSERT_GE(import.application.drawing().faults[0].seen, occurrence + 1) << "the fault was met";
    ExpectOnlyNamedItemsChanged(initial.sheets, after);
    EXPECT_LE(import.platform.messages.size(), 1U);
    const bool reported = !import.platform.messages.empty();
    EXPECT_TRUE(reported || after == without_fault || IsItemLookup(call));
    if (!reported) {
      EXPECT_TRUE(import.WindowClosedNormally());
    }
  }
}

// The message of a stop at the call `k` with `number`: a write given up on
// names its item as one that may still arrive; one turned away names its
// item as partly written where an earlier write of the same record went
// into that item; any other stop gives `plain`.
std::string ExpectedStop(const std::vector<cadsim::Call>& calls, std::size_t k,
                         const std::vector<std::size_t>& record_starts, std::int32_t number, const std::string& plain,
                         std::int32_t applied) {
  const cadsim::Call& call = calls[k];
  // "textbox:Blatt 1/T1": the item's sheet and ID, its format's the same
  const auto item_of = [](const cadsim::Call& made) { return made.object.substr(made.object.find(':') + 1); };
  const std::size_t colon = call.object.find(':'), slash = call.object.rfind('/');
  const std::string id = call.object.substr(slash + 1), sheet = call.object.substr(colon + 1, slash - colon - 1);
  if (number == hresults::kCallCanceled && call.call.starts_with("put "))
    return pranmor::NoAnswerInWriteMessage(applied, id, sheet);
  std::size_t record_start = 0;
  for (const std::size_t start : record_starts)
    if (start <= k) record_start = start;
  bool partly_written = false;
  for (std::size_t made = record_start; made < k; ++made)
    partly_written |= calls[made].call.starts_with("put ") && item_of(calls[made]) == item_of(call);
  if (number != hresults::kDisconnected && partly_written)
    return pranmor::NoAnswerInPartlyWrittenMessage(applied, id, sheet);
  return plain;
}

// The CAD application ending at any one call, or turning every call away from
// there on for longer than the busy wait: the run stops there with the one
// message, naming how many records it had applied, makes no further call,
// and leaves the window open as its other stops do. A write given up on
// unanswered may still arrive: its message names the item written; one
// turned away until the wait ran out does not, unless earlier writes into
// that item went through: then the item holds part of its record, and the
// message names it so.
TEST(ImportFaultSweep, ALostConnectionOrNoAnswerInAnyCallStopsTheRunThere) {
  const cadsim::Drawing initial = TwoSheets();
  Import clean(initial, kHeader + kRecords);
  std::vector<std::size_t> record_starts;  // the call log's length as each record is shown
  clean.platform.refuse_window_call = [&](const std::string& call) {
    if (call.starts_with("SetTxtBoxCaption ")) record_starts.push_back(clean.application.calls().size());
    return false;
  };
  clean.Run();
  const std::vector<cadsim::Call> calls = clean.application.calls();

  const struct {
    std::int32_t number;
    std::string (*message)(std::int32_t applied);
  } stops[] = {{hresults::kDisconnected, pranmor::ConnectionLostMessage},
               {hresults::kCallRejected, pranmor::NoAnswerMessage},
               {hresults::kCallCanceled, pranmor::NoAnswerMessage}};
  for (const auto& [number, message_for] : stops) {
    std::map<std::pair<std::string, std::string>, int> occurrences;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      const cadsim::Call& call = calls[k];
      const int occurrence = occurrences[{call.object, call.call}]++;
      SCOPED_TRACE(message_for(0) + ", " + call.Text() + " #" + std::to_string(occurrence));
      cadsim::Drawing drawing = initial;
      drawing.faults.push_back(
          cadsim::Fault{.object = call.object, .call = call.call, .number = number, .from = occurrence, .ends = true});
      Import import(std::move(drawing), kHeader + kRecords);
      import.Run();

      ExpectOnlyNamedItemsChanged(initial.sheets, import.application.drawing().sheets);
      EXPECT_EQ(import.application.calls().size(), k + 1) << "a call after the first that failed";
      ASSERT_EQ(import.platform.messages.size(), 1U);
      const std::string& message = import.platform.messages[0];
      if (k == 0) {
        EXPECT_EQ(message, kNoConnectionMessage);
        continue;
      }
      // The records before the one that met the stop are the ones applied.
      const auto record = std::ranges::count_if(record_starts, [&](std::size_t start) { return start <= k; });
      const std::int32_t applied = std::max<std::int32_t>(static_cast<std::int32_t>(record) - 1, 0);
      EXPECT_EQ(message, ExpectedStop(calls, k, record_starts, number, message_for(applied), applied));
      if (import.platform.window) {
        EXPECT_TRUE(import.WindowLeftOpen());
      }
    }
  }
}

}  // namespace
}  // namespace import_test

}  // namespace titleblock
