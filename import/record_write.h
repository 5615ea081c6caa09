// Writing one record into the drawing: the sheet of its name (kept while
// consecutive records name it), the item of its ID in the sheet's collection
// of the record's kind, and its value compared with the item's text and
// written only where the two differ, so that an import of an unchanged file
// writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/automation.h"
#include "common/error_state.h"
#include "common/titleblock_file.h"

namespace titleblock {

namespace pranmor {

// A record the run passed over before going on with the next one.
struct PassedOver {
  // Converted: its value is what a spreadsheet program made of the item's
  // text (IsSpreadsheetConversion), and the item keeps its text.
  enum class Why { IdNotOnSheet, UnknownType, TripleWithoutSeparators, DuplicateId, Converted };
  Why why = Why::IdNotOnSheet;
  std::int32_t line = 0;  // of the file, on which the record begins
  std::string id{};
  std::string sheet_name{};
  // Converted: the item's text and the record's value.
  std::string drawing_text{};
  std::string file_text{};
};

// What the file says of a record beyond its fields.
struct RecordInFile {
  // Other records of the file name the same kind, sheet and ID.
  bool one_of_several = false;
  // Its value stands in quotes it does not need: written as text, and taken
  // as written even where a spreadsheet program could have made it of the
  // item's text.
  bool value_as_written = false;
};

// What became of one record.
struct RecordWritten {
  enum class End {
    Applied,       // every write it made succeeded
    Unchanged,     // its item holds its value already: nothing was written
    PassedOver,    // it names no item it could be written into, for `why`
    NotWritten,    // a write failed; the failure stays in the error state for the run's next check
    SheetMissing,  // the drawing has no sheet of its name
    HeldBack,      // a failure was pending when it was called: nothing was written
    Stop,          // the connection was lost, or a call got no answer
  };
  End end = End::Applied;
  PassedOver::Why why = PassedOver::Why::IdNotOnSheet;
  // Passed over as converted: the item's text, which it keeps.
  std::string kept_text{};
  // Not written although the text box's text was: the values it did not
  // keep, as the messages name them ("Format 8"). Empty when the text itself
  // was not written.
  std::vector<std::string> not_kept{};
  // Stop: the run gave up waiting for the answer to a write into the item,
  // which Solid Edge may still carry out.
  bool write_may_arrive = false;
};

class RecordWriter {
 public:
  RecordWriter(ErrorState& errors, const Object& document) : errors_(errors), document_(document) {}

  // Writes `record` into its item. Where an earlier statement's failure is
  // pending for the run's next check, the record's sheet is looked up alone,
  // so that a lost connection is still seen, and the record is held back. A failure on an object kept from an earlier
  // record may only mean that the object has gone: the record then looks its sheet up afresh, as if it were the first
  // on it, before it is passed over. Only an item that is to be written is taken as its role. A value that a
  // spreadsheet program made of a text box's or single text's text is not written, unless written as text. Records
  // `one_of_several` of their item are written like any other, in file order, where the sheet holds one item of that
  // kind and ID; where it holds more (two unnamed text boxes, say), a lookup by ID cannot tell them apart: such a
  // record writes nothing, and is unchanged where its value is the text of an item of that name that no record before
  // it matched.
  RecordWritten Write(const TitleBlockRecord& record, RecordInFile in_file);

 private:
  using Parts = std::vector<std::string>;  // an item's one text, or a triple text's three
  using ItemKey = std::tuple<std::int32_t, std::string, std::string>;

  Object Sheet(const std::string& name);
  Object Item(MemberId collection, const std::string& id);
  Object Collection(MemberId collection);
  // The items of one kind and ID on the sheet kept: how many, and the texts
  // of those that no record matched yet.
  struct ItemsNamed {
    std::size_t count = 0;
    std::vector<Parts> unmatched;
  };
  // What becomes of one text of an item: nothing to write, `text` to
  // write, or the item's `text` kept, as the value is a spreadsheet's
  // conversion of it.
  struct TextChange {
    enum class What { None, Write, Keep };
    What what = What::None;
    std::string text{};
  };

  RecordWritten ToItem(const TitleBlockRecord& record, const Object& item, bool value_as_written);
  RecordWritten ToTripleText(const TitleBlockRecord& record, const Object& item);
  ItemsNamed& ItemsNamedAs(const TitleBlockRecord& record, MemberId collection);
  static RecordWritten OneOfSeveral(const TitleBlockRecord& record, ItemsNamed& items);
  ItemsNamed TextsOfItemsNamed(std::int32_t type, MemberId collection, const std::string& id);
  TextChange TextToWrite(const Object& item, MemberId member, const std::string& value, bool may_be_converted);
  // A record whose item's text stays: unchanged, or kept as converted.
  static RecordWritten Unwritten(const TextChange& change);
  Object TakenAs(const Object& item, const Role& role);
  void PutText(const Object& item, MemberId member, const std::string& text);
  RecordWritten Written(std::vector<std::string> not_kept = {}) const;
  void Drop();

  ErrorState& errors_;
  const Object& document_;
  std::string name_;  // of the sheet kept
  Object sheet_;
  bool kept_for_an_earlier_record_ = false;
  std::map<MemberId, Object> collections_;  // of the sheet kept
  // For records named by others: the items of their name.
  std::map<ItemKey, ItemsNamed> items_named_;
};

// Whether two texts are the same once their line breaks (CR LF, LF or CR)
// are taken alike: spreadsheets save a line break inside a cell as LF.
bool SameText(const std::string& a, const std::string& b);

// `value` with its line breaks in the form `current` uses, so that an edited
// text keeps the form of the item's other lines; unchanged when `current`
// has no line break or mixes forms.
std::string InLineBreaksOf(const std::string& value, const std::string& current);

}  // namespace pranmor

}  // namespace titleblock
