// What a record changes in the item it names: its value is compared with the
// item's current text first and written only where the two differ, so that
// an import of an unchanged file writes nothing.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/automation.h"
#include "common/error_state.h"
#include "import/textbox_update.h"

namespace titleblock {

namespace pranmor {

// Whether two texts are the same once their line breaks (CR LF, LF or CR)
// are taken alike: spreadsheets save a line break inside a cell as LF.
bool SameText(const std::string& a, const std::string& b);

// `value` with its line breaks in the form `current` uses, so that an edited
// text keeps the form of the item's other lines; unchanged when `current`
// has no line break or mixes forms.
std::string InLineBreaksOf(const std::string& value, const std::string& current);

// Each reads the text of `item`, as the item lookup gave it, and writes the
// value where it differs; where the read fails, the value is written. Only an
// item that is to be written is taken as its role: for one that is not of it
// nothing is written, and the update gives false. A failed write stays
// pending in the error state.
bool UpdateSingleText(ErrorState& errors, const Object& item, const std::string& value);
bool UpdateTripleText(ErrorState& errors, const Object& item, const std::array<std::string, 3>& parts);
// A text box that already holds the value is left alone: no text write, and
// no read or write-back of its kept values. Nothing when the item is not a
// text box.
std::optional<TextBoxUpdate> UpdateChangedTextBox(ErrorState& errors, const Object& text_box, const std::string& value);

}  // namespace pranmor

}  // namespace titleblock
