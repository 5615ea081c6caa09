// UpdateTextBox: a text box's new text, with fourteen of its values kept as
// they were before the text write, which resets them.
#pragma once

#include <string>

#include "common/automation.h"
#include "common/error_state.h"

namespace pranmor {

// Finds the text box `id` on `sheet` and writes `value` as its text. A sheet
// without that text box changes nothing, silently, and leaves the error state
// clear. Otherwise every read and write is made whatever failed before it,
// and a failure among them stays pending for the caller.
void UpdateTextBox(ErrorState& errors, const Object& sheet, const std::string& id,
                   const std::string& value);

}  // namespace pranmor
