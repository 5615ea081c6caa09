// How the import finds the item a record names: text box, single text and
// triple text alike.
#pragma once

#include <string>

#include "common/automation.h"
#include "common/error_state.h"

namespace titleblock {

namespace pranmor {

// Looks `id` up in the sheet's item collection `items`. A sheet without that
// item is no fault of the record's: when the lookup fails or gives no item,
// the error state is cleared and no item is given, so that the record is
// passed over. A lost connection or no answer stays known to the error state
// through the clearing, and stops the run.
Object LookUpItem(ErrorState& errors, const Object& items, const std::string& id);

// The item taken as `role`, as it is before anything is written into it; an
// object that is not one is passed over in the same way.
Object TakenAs(ErrorState& errors, const Object& item, const Role& role);

}  // namespace pranmor

}  // namespace titleblock
