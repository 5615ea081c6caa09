// UpdateTextBox: a text box's new text, with fourteen of its values kept as
// they were before the text write, which resets them.
#pragma once

#include <string>
#include <vector>

#include "common/automation/automation.h"
#include "common/base/error_state.h"

namespace titleblock {

namespace pranmor {

// What became of a text box's text and of the values kept around it.
struct TextBoxUpdate {
  bool text_written = false;
  // The kept values that could not be read or written back, in read order,
  // as the messages name them: "Format 8", "Textfeld 23".
  std::vector<std::string> not_kept{};
};

// Writes `value` as the text of `text_box`, the text box the record's ID
// found on its sheet. Every read and write is made whatever failed before it,
// and a failure among them stays pending for the caller; but after a lost
// connection or no answer no further call is made, and the text is not
// written when that came before it.
TextBoxUpdate UpdateTextBox(ErrorState& errors, const Object& text_box, const std::string& value);

}  // namespace pranmor

}  // namespace titleblock
