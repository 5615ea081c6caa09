// The export run: the title-block file written anew from the drawing, one
// record per text box, single-text and triple-text item, sheet by sheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/connection.h"
#include "common/error_state.h"
#include "common/exit_code.h"
#include "common/platform.h"

namespace titleblock {

namespace zelvik {

inline constexpr std::string_view kCannotWriteMessage = "Ergebnisdatei kann nicht geschrieben werden";
inline constexpr std::string_view kConnectionLostMessage =
    "Verbindung zu Solid Edge verloren, Ergebnisdatei wurde nicht geschrieben";
inline constexpr std::string_view kNoAnswerMessage =
    "Solid Edge antwortet nicht, Ergebnisdatei wurde nicht geschrieben";

inline constexpr std::string_view kCancelledMessage = "Abgebrochen, Ergebnisdatei wurde nicht geschrieben";

// A new file that could not take the earlier one's place at `path` while no
// copy was left under that name, kept as `kept`: the message names both.
std::string NewFileKeptMessage(const std::string& kept, const std::string& path);

// What the writing pass could not write, as the message names it.
struct LeftOut {
  enum class What { Item, ItemWithoutId, SheetWithoutName, RestOfSheet, RestOfSheets };
  What what = What::Item;
  std::string id{};
  std::string sheet_name{};
  std::int32_t sheet_number = 0;  // from 1, for a sheet without a readable name
};

// The workbook at the title-block file's path, `kind` as WorkbookName gives
// it: nothing is written, and it stays as it was.
std::string KeptWorkbookMessage(const std::string& path, const std::string& kind);
// Where an earlier file that held values the drawing does not is kept.
std::string KeptPath(const std::string& path);
// Said once after the window has closed: the earlier file held `values`
// values that the new one lacks, and lies at `kept_path`.
std::string KeptFileMessage(const std::string& kept_path, std::int64_t values);

// Said once after the window has closed, when the file lacks items:
// `missing` of them (0: an unknown number), the first few of `left_out` named.
std::string LeftOutMessage(std::int32_t missing, const std::vector<LeftOut>& left_out);

// The rest of Main once the connection is ready. An earlier file is replaced
// only by a complete new one; a file that cannot be written is reported once.
// A workbook at the path is never replaced. An earlier file that holds values
// the drawing does not is kept beside the new one (KeptPath).
// A lost connection to the CAD application, or a call it did not answer
// within the busy wait, stops the run at once, with the earlier file as it
// was; items that could not be read are reported at the end. Gives the
// program's exit code.
ExitCode RunExport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

}  // namespace zelvik

}  // namespace titleblock
