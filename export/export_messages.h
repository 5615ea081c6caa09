// What zelvik says to the user, each message as the guide lists it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// Said once after the window has closed: the earlier file held `values`
// values that the new one lacks, and lies at `kept_path`.
std::string KeptFileMessage(const std::string& kept_path, std::int64_t values);

// Said once after the window has closed, when the file lacks items:
// `missing` of them (0: an unknown number), the first few of `left_out` named.
std::string LeftOutMessage(std::int32_t missing, const std::vector<LeftOut>& left_out);

}  // namespace zelvik

}  // namespace titleblock
