// The import run: every record of the title-block file written back into the
// item of its ID on the sheet of its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/connection.h"
#include "common/error_state.h"
#include "common/platform.h"

namespace pranmor {

// The rest of Main once the connection is ready. A sheet the drawing lacks,
// a record that cannot be read and a value that cannot be written stop the
// run with the progress window left open; an item a sheet lacks is passed over.
void RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

std::string OpenMessage(const std::string& path);
std::string SheetMessage(const std::string& sheet_name);
// A record that cannot be read, by the line of the file on which it begins.
std::string LineMessage(const std::string& path, std::int32_t line);
// `stops`: whether the run ends there, rather than after its last record.
std::string WriteMessage(const std::string& id, const std::string& sheet_name, bool stops);
// When the drawing has no file name, there is no title-block file to name.
inline constexpr std::string_view kNoPathMessage = "Schriftfelddatei kann nicht geöffnet werden.";

}  // namespace pranmor
