#include "import/sheet_lookup.h"

#include "common/cad_model.h"
#include "import/item_lookup.h"

namespace titleblock {

namespace pranmor {

Object SheetLookup::Find(const std::string& name) {
  if (sheet_ && name == name_) {
    looked_up_for_an_earlier_record_ = true;
    return sheet_;
  }
  Drop();
  const Object sheets = AsRole(GetObject(document_, members::kSheets), roles::kSheetCollection);
  Value argument{name};
  Object sheet = AsRole(sheets->Get(members::kDefaultMember, argument, PassBy::Value).ToObject(), roles::kDrawingSheet);
  name_ = name;
  sheet_ = sheet;
  return sheet;
}

FoundItem SheetLookup::Item(ErrorState& errors, MemberId collection, const std::string& id) {
  Object& items = collections_[collection];
  if (!items) errors.call([&] { items = GetObject(sheet_, collection); });
  const Object item = LookUpItem(errors, items, id);
  if (item) return {.item = item};
  // An object kept from an earlier record may have gone with its sheet: only
  // a lookup made afresh says that the sheet lacks the item.
  const bool look_up_again = looked_up_for_an_earlier_record_ && !errors.stopped();
  if (look_up_again) Drop();
  return {.look_up_again = look_up_again};
}

void SheetLookup::Drop() {
  sheet_ = {};
  name_.clear();
  collections_.clear();
  looked_up_for_an_earlier_record_ = false;
}

}  // namespace pranmor

}  // namespace titleblock
