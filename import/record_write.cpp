#include "import/record_write.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "common/cad_model.h"
#include "common/error_numbers.h"
#include "import/spreadsheet_conversion.h"
#include "import/textbox_update.h"

namespace titleblock {

namespace pranmor {

namespace {

// `text` with each line break (CR LF, LF or a CR alone) as `line_break`.
std::string WithLineBreaks(const std::string& text, std::string_view line_break) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) ++at;
    if (text[at] == '\r' || text[at] == '\n')
      result += line_break;
    else
      result += text[at];
  }
  return result;
}

// The sheet's collection of the items of a record's type.
std::optional<MemberId> CollectionOf(std::int32_t type) {
  switch (type) {
    case TypeTextBox:
      return members::kTextBoxes;
    case TypeSingleText:
      return members::kSingleTexts;
    case TypeTripleText:
      return members::kTripleTexts;
  }
  return std::nullopt;
}

// The item of the record being applied, which notes a write into it (or
// into an object it gives, such as a text box's format) under way, and
// leaves it noted when the run gave up waiting for the write's answer: the
// application may still carry it out. A write turned away until the wait
// ran out is not carried out.
class WatchedItem final : public Dispatch {
 public:
  WatchedItem(Object item, bool& writing) : item_(std::move(item)), writing_(writing) {}

  Value Get(MemberId member) override { return Watched(item_->Get(member)); }
  Value Get(MemberId member, Value& argument, PassBy pass) override {
    return Watched(item_->Get(member, argument, pass));
  }
  void Put(MemberId member, Value& value, PassBy pass) override {
    writing_ = true;
    try {
      item_->Put(member, value, pass);
    } catch (const Failure& failure) {
      writing_ = failure.number == hresults::kCallCanceled;
      throw;
    }
    writing_ = false;
  }
  Value Call(std::string_view name) override { return Watched(item_->Call(name)); }
  Value Call(std::string_view name, Value& argument, PassBy pass) override {
    return Watched(item_->Call(name, argument, pass));
  }
  std::unique_ptr<ElementSource> Enumerate() override { return item_->Enumerate(); }
  Object As(const Role& role) override { return Watched(item_->As(role)); }

 private:
  Object Watched(Object object) const {
    return object ? Object{std::make_shared<WatchedItem>(std::move(object), writing_)} : object;
  }
  Value Watched(const Value& value) const {
    const Object* object = std::get_if<Object>(&value.storage());
    return object ? Value{Watched(*object)} : value;
  }

  Object item_;
  bool& writing_;
};

constexpr std::array<MemberId, 3> kTripleParts{members::kTripleText1, members::kTripleText2, members::kTripleText3};

RecordWritten PassedOverFor(PassedOver::Why why) { return {.end = RecordWritten::End::PassedOver, .why = why}; }

}  // namespace

bool SameText(const std::string& a, const std::string& b) {
  return a == b || WithLineBreaks(a, "\n") == WithLineBreaks(b, "\n");
}

std::string InLineBreaksOf(const std::string& value, const std::string& current) {
  if (current.find_first_of("\r\n") == std::string::npos) return value;
  for (const std::string_view form : {"\r\n", "\n", "\r"})
    if (WithLineBreaks(current, form) == current) return WithLineBreaks(value, form);
  return value;
}

RecordWritten RecordWriter::Write(const TitleBlockRecord& record, RecordInFile in_file) {
  const bool held_back = errors_.failed();
  const bool sheet_found = static_cast<bool>(Sheet(record.sheet_name));
  if (errors_.stopped()) return {.end = RecordWritten::End::Stop};
  if (held_back) return {.end = RecordWritten::End::HeldBack};
  if (!sheet_found) return {.end = RecordWritten::End::SheetMissing};
  const std::optional<MemberId> collection = CollectionOf(record.type);
  if (in_file.one_of_several && collection) {
    ItemsNamed& items = ItemsNamedAs(record, *collection);
    if (errors_.stopped()) return {.end = RecordWritten::End::Stop};
    if (items.count != 1) return OneOfSeveral(record, items);
  }
  if (!collection) return PassedOverFor(PassedOver::Why::UnknownType);
  Object item = Item(*collection, record.id);
  // An object kept from an earlier record may have gone with its sheet: only
  // a lookup made afresh says that the sheet lacks the item.
  if (!item && kept_for_an_earlier_record_ && !errors_.stopped()) {
    Drop();
    if (!Sheet(record.sheet_name)) {
      return {.end = errors_.stopped() ? RecordWritten::End::Stop : RecordWritten::End::SheetMissing};
    }
    item = Item(*collection, record.id);
  }
  if (errors_.stopped()) return {.end = RecordWritten::End::Stop};
  if (!item) return PassedOverFor(PassedOver::Why::IdNotOnSheet);
  bool write_under_way = false;
  RecordWritten written =
      ToItem(record, Object{std::make_shared<WatchedItem>(item, write_under_way)}, in_file.value_as_written);
  if (errors_.stopped()) return {.end = RecordWritten::End::Stop, .write_may_arrive = write_under_way};
  return written;
}

// A sheet the drawing lacks is expected in common use: its lookup records no
// failure of its own.
Object RecordWriter::Sheet(const std::string& name) {
  if (sheet_ && name == name_) {
    kept_for_an_earlier_record_ = true;
    return sheet_;
  }
  Drop();
  errors_.attempt([&] {
    const Object sheets = AsRole(GetObject(document_, members::kSheets), roles::kSheetCollection);
    Value argument{name};
    sheet_ = AsRole(sheets->Get(members::kDefaultMember, argument, PassBy::Value).ToObject(), roles::kDrawingSheet);
    name_ = name;
  });
  return sheet_;
}

Object RecordWriter::Collection(MemberId collection) {
  Object& items = collections_[collection];
  if (!items) items = GetObject(sheet_, collection);
  return items;
}

// An ID the sheet lacks is no fault of the record's: the record is passed over.
Object RecordWriter::Item(MemberId collection, const std::string& id) {
  Object item;
  errors_.attempt([&] {
    Value argument{id};
    item = Collection(collection)->Call(names::kItem, argument, PassBy::Reference).ToObject();
  });
  return item;
}

// A spreadsheet program reads the value of a text box or single text as one
// cell, which may become a number or a date; a triple value, with its
// separators, never does.
RecordWritten RecordWriter::ToItem(const TitleBlockRecord& record, const Object& item, bool value_as_written) {
  switch (record.type) {
    case TypeTextBox: {
      const TextChange change = TextToWrite(item, members::kTextBoxText, record.value, !value_as_written);
      if (change.what != TextChange::What::Write) return Unwritten(change);
      const Object typed = TakenAs(item, roles::kTextBoxItem);
      if (!typed) return PassedOverFor(PassedOver::Why::IdNotOnSheet);
      TextBoxUpdate update = UpdateTextBox(errors_, typed, change.text);
      return Written(update.text_written ? std::move(update.not_kept) : std::vector<std::string>{});
    }
    case TypeSingleText: {
      const TextChange change = TextToWrite(item, members::kSingleText, record.value, !value_as_written);
      if (change.what != TextChange::What::Write) return Unwritten(change);
      const Object typed = TakenAs(item, roles::kSingleTextItem);
      if (!typed) return PassedOverFor(PassedOver::Why::IdNotOnSheet);
      PutText(typed, members::kSingleText, change.text);
      return Written();
    }
    default:
      return ToTripleText(record, item);
  }
}

// Only the parts that differ are written.
RecordWritten RecordWriter::ToTripleText(const TitleBlockRecord& record, const Object& item) {
  std::array<std::string, 3> parts;
  if (!DecodeTripleValue(record.value, parts[0], parts[1], parts[2]))
    return PassedOverFor(PassedOver::Why::TripleWithoutSeparators);
  std::array<std::optional<std::string>, 3> texts;
  for (std::size_t part = 0; part < kTripleParts.size(); ++part) {
    TextChange change = TextToWrite(item, kTripleParts[part], parts[part], false);
    if (change.what == TextChange::What::Write) texts[part] = std::move(change.text);
  }
  if (std::ranges::none_of(texts, [](const auto& text) { return text.has_value(); }))
    return {.end = RecordWritten::End::Unchanged};
  const Object typed = TakenAs(item, roles::kTripleTextItem);
  if (!typed) return PassedOverFor(PassedOver::Why::IdNotOnSheet);
  for (std::size_t part = 0; part < kTripleParts.size(); ++part)
    if (texts[part]) PutText(typed, kTripleParts[part], *texts[part]);
  return Written();
}

// Nothing is written for such a record: which of the items of its name it
// meant cannot be told. Where its value is already the text of one of them,
// the file asks for no change there, and each item matches one record only.
RecordWritten RecordWriter::OneOfSeveral(const TitleBlockRecord& record, ItemsNamed& items) {
  Parts parts(1, record.value);
  if (record.type == TypeTripleText) {
    parts.assign(3, {});
    if (!DecodeTripleValue(record.value, parts[0], parts[1], parts[2]))
      return PassedOverFor(PassedOver::Why::DuplicateId);
  }
  const auto same = [&](const Parts& texts) { return std::ranges::equal(texts, parts, SameText); };
  const auto match = std::ranges::find_if(items.unmatched, same);
  if (match == items.unmatched.end()) return PassedOverFor(PassedOver::Why::DuplicateId);
  items.unmatched.erase(match);
  return {.end = RecordWritten::End::Unchanged};
}

// Gone through once for all records of the kind, sheet and ID.
RecordWriter::ItemsNamed& RecordWriter::ItemsNamedAs(const TitleBlockRecord& record, MemberId collection) {
  const ItemKey key{record.type, record.sheet_name, record.id};
  auto items = items_named_.find(key);
  if (items == items_named_.end())
    items = items_named_.emplace(key, TextsOfItemsNamed(record.type, collection, record.id)).first;
  return items->second;
}

// The texts of every item of the collection named `id`, in the collection's
// order; none when the collection cannot be gone through to its end.
RecordWriter::ItemsNamed RecordWriter::TextsOfItemsNamed(std::int32_t type, MemberId collection,
                                                         const std::string& id) {
  const bool text_box = type == TypeTextBox;
  const Role& role = text_box                 ? roles::kTextBoxItem
                     : type == TypeSingleText ? roles::kSingleTextItem
                                              : roles::kTripleTextItem;
  std::vector<Parts> found;
  errors_.attempt([&] {
    std::vector<Parts> texts;
    Enumeration items = Enumerate(Collection(collection), &role);
    Object item;
    while (items.Next(item)) {
      if (GetText(item, text_box ? members::kTextBoxId : members::kTextItemId) != id) continue;
      if (type == TypeTripleText) {
        Parts parts;
        for (const MemberId part : kTripleParts) parts.push_back(GetText(item, part));
        texts.push_back(std::move(parts));
      } else {
        texts.push_back({GetText(item, text_box ? members::kTextBoxText : members::kSingleText)});
      }
    }
    found = std::move(texts);
  });
  const std::size_t count = found.size();
  return {.count = count, .unmatched = std::move(found)};
}

// The text to write into an item whose member `member` should hold `value`:
// nothing when it holds it already, and, where `may_be_converted`, nothing
// when the value is what a spreadsheet program made of its text. A read that
// fails cannot fail the record: the value is then written as it stands.
RecordWriter::TextChange RecordWriter::TextToWrite(const Object& item, MemberId member, const std::string& value,
                                                   bool may_be_converted) {
  std::string current;
  if (!errors_.attempt([&] { current = GetText(item, member); }))
    return {.what = TextChange::What::Write, .text = value};
  if (SameText(value, current)) return {};
  if (may_be_converted && IsSpreadsheetConversion(current, value))
    return {.what = TextChange::What::Keep, .text = std::move(current)};
  return {.what = TextChange::What::Write, .text = InLineBreaksOf(value, current)};
}

RecordWritten RecordWriter::Unwritten(const TextChange& change) {
  if (change.what == TextChange::What::None) return {.end = RecordWritten::End::Unchanged};
  return {.end = RecordWritten::End::PassedOver, .why = PassedOver::Why::Converted, .kept_text = change.text};
}

// An item that is not of its kind is passed over like an ID the sheet lacks.
Object RecordWriter::TakenAs(const Object& item, const Role& role) {
  Object typed;
  errors_.attempt([&] { typed = AsRole(item, role); });
  return typed;
}

void RecordWriter::PutText(const Object& item, MemberId member, const std::string& text) {
  errors_.call([&] {
    Value argument{text};
    item->Put(member, argument, PassBy::Reference);
  });
}

RecordWritten RecordWriter::Written(std::vector<std::string> not_kept) const {
  if (!errors_.failed()) return {.end = RecordWritten::End::Applied};
  return {.end = RecordWritten::End::NotWritten, .not_kept = std::move(not_kept)};
}

void RecordWriter::Drop() {
  sheet_ = {};
  name_.clear();
  collections_.clear();
  kept_for_an_earlier_record_ = false;
}

}  // namespace pranmor

}  // namespace titleblock
