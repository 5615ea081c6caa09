// The sheet of the records being applied, with its item collections, kept
// while consecutive records name it: one lookup serves them all.
#pragma once

#include <map>
#include <string>

#include "common/automation.h"
#include "common/error_state.h"

namespace titleblock {

namespace pranmor {

// An item as the lookup found it. `look_up_again`: a call on an object kept
// from an earlier record failed, so nothing is kept any more and the record's
// sheet is to be looked up afresh, as if the record were the first on it.
struct FoundItem {
  Object item{};
  bool look_up_again = false;
};

class SheetLookup {
 public:
  explicit SheetLookup(const Object& document) : document_(document) {}

  // The sheet named `name`: the one kept when the last lookup was for the
  // same name, else looked up afresh. A failing lookup throws and leaves
  // nothing kept.
  Object Find(const std::string& name);

  // The item `id` of the sheet's `collection`, not yet taken as its role.
  // When the sheet lacks it or a call on an object of this record's own
  // lookup fails, the error state is cleared and no item is given: the
  // record is passed over without a word.
  FoundItem Item(ErrorState& errors, MemberId collection, const std::string& id);

 private:
  void Drop();

  const Object& document_;
  std::string name_;
  Object sheet_;
  bool looked_up_for_an_earlier_record_ = false;
  std::map<MemberId, Object> collections_;
};

}  // namespace pranmor

}  // namespace titleblock
