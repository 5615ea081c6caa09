// Random drawings and random title-block files: the import ends as applying
// every record in order does, and with a fault at a random call no value
// reaches another item and the message it shows is true.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "import/import_run.h"
#include "import/record_write.h"
#include "tests/import/import_fixture.h"
#include "tests/support/texts.h"
#include "tests/support/title_block_records.h"

namespace titleblock {

namespace import_test {
namespace {

using Texts = std::vector<std::string>;
using pranmor::SameText;

// std::mt19937 gives the same numbers everywhere; the library's
// distributions need not, so the numbers are mapped here.
class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  int Below(int bound) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(bound)); }
  bool OneIn(int chances) { return Below(chances) == 0; }

 private:
  std::mt19937 engine_;
};

const Texts kPieces = {"", "Rahmen", "\"Zitat\"", "a,b", "Zeile\r\n", "Zeile\n", "x\ry", "ä", " ", "7"};

std::string RandomText(Random& random) {
  std::string text;
  for (int piece = random.Below(4); piece > 0; --piece) text += kPieces[random.Below(static_cast<int>(kPieces.size()))];
  return text;
}

// Up to four sheets with up to three items of each kind; the same IDs recur
// on every sheet, and each text box keeps values no other one has.
cadsim::Drawing RandomDrawing(Random& random) {
  cadsim::Drawing drawing{.full_name = kFullName};
  int box_number = 0;
  for (int sheet = 1, sheets = 1 + random.Below(4); sheet <= sheets; ++sheet) {
    cadsim::Sheet& added = drawing.sheets.emplace_back(cadsim::Sheet{.name = Numbered("Blatt ", sheet)});
    for (int item = 1, items = random.Below(4); item <= items; ++item) {
      cadsim::TextBox box{.id = Numbered("T", item), .text = RandomText(random)};
      box.format[members::kFormat1] = 0.5 + ++box_number;
      box.own[members::kTextBox20] = 0.25 + box_number;
      added.text_boxes.push_back(std::move(box));
    }
    for (int item = 1, items = random.Below(4); item <= items; ++item)
      added.single_texts.push_back({.id = Numbered("S", item), .text = RandomText(random)});
    for (int item = 1, items = random.Below(4); item <= items; ++item)
      added.triple_texts.push_back(
          {.id = Numbered("Q", item), .texts = {RandomText(random), RandomText(random), RandomText(random)}});
  }
  return drawing;
}

std::string WithLf(std::string text) {
  std::string result;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text.compare(at, 2, "\r\n") != 0) result += text[at] == '\r' ? '\n' : text[at];
  return result;
}

std::string RandomValue(Random& random, std::int32_t type) {
  if (type != TypeTripleText) return RandomText(random);
  if (random.OneIn(8)) return "A@@B";  // too few parts: nothing is written
  return EncodeTripleValue(RandomText(random), RandomText(random), RandomText(random));
}

// The export's records, unchanged or with some values changed, some in
// spreadsheet line breaks, IDs the sheet lacks, records twice, the sheets'
// records interleaved, and a sheet the drawing lacks.
std::vector<TitleBlockRecord> RandomRecords(Random& random, const cadsim::Drawing& drawing) {
  std::vector<TitleBlockRecord> records = TitleBlockRecordsOf(drawing);
  if (random.OneIn(4)) return records;
  const int changes = 1 + random.Below(4);
  std::vector<TitleBlockRecord> edited;
  for (TitleBlockRecord record : records) {
    switch (random.Below(changes * 3)) {
      case 0:
        record.value = RandomValue(random, record.type);
        break;
      case 1:
        record.value = WithLf(record.value);
        break;
      case 2:
        record.id += "X";
        break;
      case 3:
        edited.push_back(record);
        record.value = RandomValue(random, record.type);
        break;
    }
    edited.push_back(std::move(record));
  }
  if (random.OneIn(3))
    for (std::size_t at = 1; at < edited.size(); at += 2) std::swap(edited[at - 1], edited[at]);
  if (random.OneIn(4)) {
    const auto at = edited.begin() + random.Below(static_cast<int>(edited.size()) + 1);
    edited.insert(at, TitleBlockRecord{"S1", TypeSingleText, "Blatt 9", "neun"});
  }
  return edited;
}

// The lines a text spans beyond its first: CR LF, LF and a CR alone each end one.
std::int32_t LineBreaksIn(const std::string& text) {
  std::int32_t breaks = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) ++at;
    if (text[at] == '\r' || text[at] == '\n') ++breaks;
  }
  return breaks;
}

// The oracle: every record applied in order, its value into the item of its
// ID on the sheet of its name, a triple value split into three parts; a sheet
// the drawing lacks stops there with its message. Records that name no item
// (an ID the sheet lacks, a triple value without two separators) are passed
// over and named at the end; so are records of an item that several records
// name where the sheet holds several items of that name, except where a
// record's value is the text of one of them that no record before it matched;
// where it holds one, every record of it is applied in order. `touched` names
// the texts ("Blatt 1/textbox T1", "Blatt 1/triple Q1 2") that some record
// gave a value they did not hold already.
struct EndState {
  std::vector<cadsim::Sheet> sheets;
  Texts messages;
  std::map<std::string, bool> touched;
};

// One record's value in the item of its ID on `sheet`; gives why the
// record is passed over where it names no item it could be written into.
template <class Set>
std::optional<pranmor::PassedOver::Why> ApplyToItem(cadsim::Sheet& sheet, const TitleBlockRecord& record,
                                                    const Set& set) {
  const std::string where = sheet.name + "/";
  if (record.type == TypeTextBox) {
    const auto box = std::ranges::find(sheet.text_boxes, record.id, &cadsim::TextBox::id);
    if (box == sheet.text_boxes.end()) return pranmor::PassedOver::Why::IdNotOnSheet;
    set(box->text, record.value, where + "textbox " + record.id);
  } else if (record.type == TypeSingleText) {
    const auto item = std::ranges::find(sheet.single_texts, record.id, &cadsim::SingleText::id);
    if (item == sheet.single_texts.end()) return pranmor::PassedOver::Why::IdNotOnSheet;
    set(item->text, record.value, where + "single " + record.id);
  } else {
    const auto item = std::ranges::find(sheet.triple_texts, record.id, &cadsim::TripleText::id);
    if (item == sheet.triple_texts.end()) return pranmor::PassedOver::Why::IdNotOnSheet;
    std::string parts[3];
    if (!DecodeTripleValue(record.value, parts[0], parts[1], parts[2]))
      return pranmor::PassedOver::Why::TripleWithoutSeparators;
    for (int part = 0; part < 3; ++part)
      set(item->texts[part], parts[part], where + "triple " + record.id + " " + std::to_string(part));
  }
  return std::nullopt;
}

// Whether `record`, one of several of its item, holds the text of an item of
// its name that no record before it matched; if so, it now matches that one.
bool MatchesAnUnmatchedItem(const cadsim::Sheet& sheet, const TitleBlockRecord& record,
                            std::set<std::tuple<std::string, std::int32_t, std::size_t>>& matched) {
  std::vector<std::vector<std::string>> texts;
  if (record.type == TypeTextBox)
    for (const cadsim::TextBox& box : sheet.text_boxes)
      texts.push_back(box.id == record.id ? Texts{box.text} : Texts{});
  if (record.type == TypeSingleText)
    for (const cadsim::SingleText& item : sheet.single_texts)
      texts.push_back(item.id == record.id ? Texts{item.text} : Texts{});
  if (record.type == TypeTripleText)
    for (const cadsim::TripleText& item : sheet.triple_texts)
      texts.push_back(item.id == record.id ? Texts{item.texts[0], item.texts[1], item.texts[2]} : Texts{});
  Texts parts{record.value};
  if (record.type == TypeTripleText) {
    parts.assign(3, {});
    if (!DecodeTripleValue(record.value, parts[0], parts[1], parts[2])) return false;
  }
  for (std::size_t at = 0; at < texts.size(); ++at) {
    if (texts[at].empty() || matched.contains({sheet.name, record.type, at})) continue;
    if (std::ranges::equal(texts[at], parts, SameText)) {
      matched.insert({sheet.name, record.type, at});
      return true;
    }
  }
  return false;
}

// How many items of the record's kind and ID the sheet holds.
std::ptrdiff_t ItemsNamed(const cadsim::Sheet& sheet, const TitleBlockRecord& record) {
  if (record.type == TypeTextBox) return std::ranges::count(sheet.text_boxes, record.id, &cadsim::TextBox::id);
  if (record.type == TypeSingleText) return std::ranges::count(sheet.single_texts, record.id, &cadsim::SingleText::id);
  return std::ranges::count(sheet.triple_texts, record.id, &cadsim::TripleText::id);
}

EndState ApplyInOrder(cadsim::Drawing drawing, const std::vector<TitleBlockRecord>& records) {
  EndState end;
  const auto set = [&](std::string& text, const std::string& value, const std::string& name) {
    if (!SameText(text, value)) end.touched[name] = true;
    text = value;
  };
  std::map<std::tuple<std::int32_t, std::string, std::string>, int> records_of_item;
  for (const TitleBlockRecord& record : records) ++records_of_item[{record.type, record.sheet_name, record.id}];
  std::set<std::tuple<std::string, std::int32_t, std::size_t>> matched;  // sheet, type, index of the item
  std::int32_t passed_over_count = 0;
  std::int32_t applied = 0;
  std::vector<pranmor::PassedOver> passed_over;
  const auto pass_over = [&](pranmor::PassedOver::Why why, const TitleBlockRecord& record, std::int32_t line) {
    ++passed_over_count;
    if (passed_over.size() < 5) passed_over.push_back({why, line, record.id, record.sheet_name});
  };
  std::int32_t line = 2;  // after the header
  for (const TitleBlockRecord& record : records) {
    const std::int32_t record_line = line;
    line += 1 + LineBreaksIn(record.id) + LineBreaksIn(record.sheet_name) + LineBreaksIn(record.value);
    const auto sheet = std::ranges::find(drawing.sheets, record.sheet_name, &cadsim::Sheet::name);
    if (sheet == drawing.sheets.end()) {
      end.messages = {pranmor::SheetMessage(record.sheet_name)};
      end.sheets = std::move(drawing.sheets);
      return end;
    }
    if (records_of_item[{record.type, record.sheet_name, record.id}] > 1 && ItemsNamed(*sheet, record) != 1) {
      if (MatchesAnUnmatchedItem(*sheet, record, matched))
        ++applied;
      else
        pass_over(pranmor::PassedOver::Why::DuplicateId, record, record_line);
      continue;
    }
    if (const std::optional<pranmor::PassedOver::Why> why = ApplyToItem(*sheet, record, set))
      pass_over(*why, record, record_line);
    else
      ++applied;
  }
  if (passed_over_count > 0)
    end.messages = {pranmor::PassedOverMessage(passed_over_count, static_cast<std::int32_t>(records.size()),
                                               applied > 0, passed_over)};
  end.sheets = std::move(drawing.sheets);
  return end;
}

// One text as the import left it against the oracle's: the same text, line
// breaks aside, and exactly as it was where no record changed it.
void ExpectText(const std::string& actual, const std::string& expected, const std::string& before, bool touched,
                const std::string& name) {
  EXPECT_TRUE(SameText(actual, expected))
      << name << ": " << testing::PrintToString(actual) << " against " << testing::PrintToString(expected);
  if (!touched) {
    EXPECT_EQ(actual, before) << name << " was written although no record changed it";
  }
}

void ExpectEndState(const std::vector<cadsim::Sheet>& actual, const std::vector<cadsim::Sheet>& before,
                    const EndState& expected) {
  ASSERT_EQ(actual.size(), expected.sheets.size());
  for (std::size_t s = 0; s < actual.size(); ++s) {
    const std::string where = actual[s].name + "/";
    const auto touched = [&](const std::string& name) { return expected.touched.contains(name); };
    for (std::size_t i = 0; i < actual[s].text_boxes.size(); ++i) {
      const cadsim::TextBox& box = actual[s].text_boxes[i];
      const std::string name = where + "textbox " + box.id;
      ExpectText(box.text, expected.sheets[s].text_boxes[i].text, before[s].text_boxes[i].text, touched(name), name);
      EXPECT_EQ(box.format, before[s].text_boxes[i].format) << name;
      EXPECT_EQ(box.own, before[s].text_boxes[i].own) << name;
    }
    for (std::size_t i = 0; i < actual[s].single_texts.size(); ++i) {
      const std::string name = where + "single " + actual[s].single_texts[i].id;
      ExpectText(actual[s].single_texts[i].text, expected.sheets[s].single_texts[i].text,
                 before[s].single_texts[i].text, touched(name), name);
    }
    for (std::size_t i = 0; i < actual[s].triple_texts.size(); ++i)
      for (int part = 0; part < 3; ++part) {
        const std::string name = where + "triple " + actual[s].triple_texts[i].id + " " + std::to_string(part);
        ExpectText(actual[s].triple_texts[i].texts[part], expected.sheets[s].triple_texts[i].texts[part],
                   before[s].triple_texts[i].texts[part], touched(name), name);
      }
  }
}

constexpr std::uint32_t kSeeds = 300;

// The drawing and the file of one seed.
struct Sample {
  explicit Sample(std::uint32_t seed)
      : random(seed), drawing(RandomDrawing(random)), records(RandomRecords(random, drawing)) {}
  Random random;
  cadsim::Drawing drawing;
  std::vector<TitleBlockRecord> records;
  std::string File() const { return TitleBlockFileWith(records); }
};

TEST(ImportProperty, EndsAsApplyingEveryRecordInOrderDoes) {
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Sample sample{seed};
    const cadsim::Drawing& drawing = sample.drawing;
    const std::vector<TitleBlockRecord>& records = sample.records;
    Import import(drawing, sample.File());
    import.Run();

    const EndState expected = ApplyInOrder(drawing, records);
    EXPECT_EQ(import.platform.messages, expected.messages);
    ExpectEndState(import.application.drawing().sheets, drawing.sheets, expected);
    if (expected.messages.empty() && !records.empty()) {
      EXPECT_TRUE(import.WindowClosedNormally());
    }
    if (HasFailure()) return;
  }
}

// Whether `text` is what some record of the file gives the item's text
// `part` (0 for a text box or single text) on `sheet`.
bool GivenBySomeRecord(const std::vector<TitleBlockRecord>& records, const std::string& sheet, std::int32_t type,
                       const std::string& id, int part, const std::string& text) {
  return std::ranges::any_of(records, [&](const TitleBlockRecord& record) {
    if (record.sheet_name != sheet || record.type != type || record.id != id) return false;
    std::string parts[3] = {record.value};
    if (type == TypeTripleText && !DecodeTripleValue(record.value, parts[0], parts[1], parts[2])) return false;
    return SameText(parts[part], text);
  });
}

bool IsSheetLookup(const cadsim::Call& call) {
  return call.Text() == "document get 4197" || call.object == "sheets" ||
         (call.object.starts_with("sheet:") && call.call == "as DrawingSheet");
}

bool IsItemLookup(const cadsim::Call& call) {
  return call.object.starts_with("textboxes:") || call.object.starts_with("singletexts:") ||
         call.object.starts_with("tripletexts:") || call.call.starts_with("get 8193") ||
         call.call.starts_with("get 6147") || call.call.starts_with("get 22530") || call.call.starts_with("as ");
}

// A call on an item of a sheet where several records name one item of that
// kind: the records of such an item read the texts of every item of its kind.
bool OnAnItemBesideRecordsOfOneItem(const cadsim::Call& failed, const std::vector<TitleBlockRecord>& records) {
  std::map<std::tuple<std::int32_t, std::string, std::string>, int> records_of_item;
  for (const TitleBlockRecord& record : records) ++records_of_item[{record.type, record.sheet_name, record.id}];
  return std::ranges::any_of(records_of_item, [&](const auto& counted) {
    const auto& [type, sheet, id] = counted.first;
    const std::string kind = type == TypeTextBox ? "textbox:" : type == TypeSingleText ? "singletext:" : "tripletext:";
    return counted.second > 1 && failed.object.starts_with(kind + sheet + "/");
  });
}

// A message is true when it names what went wrong: the sheet the drawing
// lacks or whose lookup failed, or the record whose item the failing call was
// made on. An item whose lookup failed is passed over as one the sheet lacks,
// and the records of one item as records of one item.
bool MessageIsTrue(const std::string& message, const cadsim::Call& failed, const EndState& expected,
                   const std::vector<TitleBlockRecord>& records) {
  if (expected.messages == Texts{message}) return true;
  if (message.starts_with("Schriftfelddatei übernommen, aber ") ||
      message.starts_with("Schriftfelddatei nicht übernommen, "))
    return IsItemLookup(failed) || OnAnItemBesideRecordsOfOneItem(failed, records);
  return std::ranges::any_of(records, [&](const TitleBlockRecord& record) {
    const std::string item = record.sheet_name + "/" + record.id;
    if (message == pranmor::SheetMessage(record.sheet_name)) return IsSheetLookup(failed);
    const bool on_its_item = failed.object.ends_with(":" + item);
    return on_its_item && (message == pranmor::WriteMessage(record.id, record.sheet_name, true) ||
                           message == pranmor::WriteMessage(record.id, record.sheet_name, false) ||
                           message.starts_with("Text für " + record.id + " auf Blatt = " + record.sheet_name +
                                               " geschrieben, nicht beibehalten: "));
  });
}

// Every text as it was or as some record of the file gives it to that very
// item, and every kept value the box's own or what a text write left.
void ExpectOnlyValuesOfTheFile(const std::vector<cadsim::Sheet>& after, const cadsim::Drawing& drawing,
                               const std::vector<TitleBlockRecord>& records) {
  for (std::size_t s = 0; s < after.size(); ++s) {
    const std::string& sheet = after[s].name;
    for (std::size_t i = 0; i < after[s].text_boxes.size(); ++i) {
      const cadsim::TextBox& box = after[s].text_boxes[i];
      const cadsim::TextBox& was = drawing.sheets[s].text_boxes[i];
      EXPECT_TRUE(box.text == was.text || GivenBySomeRecord(records, sheet, TypeTextBox, box.id, 0, box.text))
          << sheet << "/" << box.id;
      // A kept value is the box's own, or what a text write left where its write-back failed.
      for (const auto& [member, value] : box.format)
        EXPECT_TRUE(value == was.format.at(member) || value == cadsim::DefaultFormat().at(member));
      for (const auto& [member, value] : box.own)
        EXPECT_TRUE(value == was.own.at(member) || value == cadsim::DefaultOwn().at(member));
    }
    for (std::size_t i = 0; i < after[s].single_texts.size(); ++i) {
      const cadsim::SingleText& item = after[s].single_texts[i];
      EXPECT_TRUE(item.text == drawing.sheets[s].single_texts[i].text ||
                  GivenBySomeRecord(records, sheet, TypeSingleText, item.id, 0, item.text))
          << sheet << "/" << item.id;
    }
    for (std::size_t i = 0; i < after[s].triple_texts.size(); ++i)
      for (int part = 0; part < 3; ++part) {
        const cadsim::TripleText& item = after[s].triple_texts[i];
        EXPECT_TRUE(item.texts[part] == drawing.sheets[s].triple_texts[i].texts[part] ||
                    GivenBySomeRecord(records, sheet, TypeTripleText, item.id, part, item.texts[part]))
            << sheet << "/" << item.id << " " << part;
      }
  }
}

TEST(ImportProperty, AFaultAtARandomCallLetsNoValueReachAnotherItemAndShowsATrueMessage) {
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Sample sample{seed};
    const cadsim::Drawing& drawing = sample.drawing;
    const std::vector<TitleBlockRecord>& records = sample.records;
    Import clean(drawing, sample.File());
    clean.Run();
    // A call of the run itself, after the drawing connection's last one.
    const std::vector<cadsim::Call>& calls = clean.application.calls();
    const auto connected = std::ranges::find(calls, std::string{"document get 9"}, &cadsim::Call::Text);
    const auto first = static_cast<std::size_t>(connected - calls.begin()) + 1;
    if (first >= calls.size()) continue;
    const std::size_t at =
        first + static_cast<std::size_t>(sample.random.Below(static_cast<int>(calls.size() - first)));
    const cadsim::Call failed = calls[at];
    const int occurrence = static_cast<int>(std::count_if(
        calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(at),
        [&](const cadsim::Call& call) { return call.object == failed.object && call.call == failed.call; }));
    SCOPED_TRACE(failed.Text() + " #" + std::to_string(occurrence));

    cadsim::Drawing faulty = drawing;
    faulty.faults.push_back({.object = failed.object, .call = failed.call, .from = occurrence});
    Import import(faulty, sample.File());
    import.Run();

    ExpectOnlyValuesOfTheFile(import.application.drawing().sheets, drawing, records);
    const EndState expected = ApplyInOrder(drawing, records);
    const Texts& messages = import.platform.messages;
    ASSERT_LE(messages.size(), 2U) << testing::PrintToString(messages);
    if (messages.empty()) {
      EXPECT_TRUE(import.WindowClosedNormally() || records.empty());
    } else {
      EXPECT_TRUE(MessageIsTrue(messages[0], failed, expected, records)) << messages[0];
    }
    if (messages.size() == 2) {
      // A write refused at the last record, which ends no run, and then the records passed over.
      EXPECT_FALSE(messages[0].ends_with("(Abbruch)")) << messages[0];
      ASSERT_EQ(expected.messages.size(), 1U);
      const auto named = [](const std::string& message) { return message.substr(message.find(" übergangen: ")); };
      EXPECT_EQ(named(messages[1]), named(expected.messages[0]));
    }
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace import_test

}  // namespace titleblock
