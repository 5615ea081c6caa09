// What pranmor says to the user, each message as the guide lists it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/titleblock/workbook.h"
#include "import/record_write.h"

namespace titleblock {

namespace pranmor {

// The records passed over that PassedOverMessage names, the first ones.
inline constexpr std::size_t kPassedOverNamed = 5;

// Said once after the window has closed: `count` of the file's `records`
// records passed over, the first few of them in `first`. `applied`: whether
// any record was applied; a record whose item held its value already counts
// as applied.
std::string PassedOverMessage(std::int32_t count, std::int32_t records, bool applied,
                              const std::vector<PassedOver>& first);

std::string OpenMessage(const std::string& path);
std::string SheetMessage(const std::string& sheet_name);
// A workbook at the file's path, `kind` as WorkbookName gives it: nothing is applied.
std::string WorkbookMessage(const std::string& path, const std::string& kind);
// A file at the path that is no text (TitleBlockReader::OpenedNoText): nothing is applied.
std::string NoTextMessage(const std::string& path);
// A record that cannot be read, by the line of the file on which it begins.
std::string LineMessage(const std::string& path, std::int32_t line);
// `stops`: whether the run ends there, rather than after its last record.
std::string WriteMessage(const std::string& id, const std::string& sheet_name, bool stops);
// The text was written; `not_kept` names the values that were not kept ("Format 8").
std::string KeptValuesMessage(const std::string& id, const std::string& sheet_name,
                              const std::vector<std::string>& not_kept, bool stops);
// `applied`: the records whose values reached the drawing before the
// connection was lost.
std::string ConnectionLostMessage(std::int32_t applied);
// The file was saved anew between the counting pass and the applying pass:
// nothing of it is applied.
std::string ChangedFileMessage(const std::string& path);
// `applied`: the records before the one whose call Solid Edge did not answer.
std::string NoAnswerMessage(std::int32_t applied);
// The same when that call was a write into the item `id` on `sheet_name`,
// which Solid Edge may still carry out.
std::string NoAnswerInWriteMessage(std::int32_t applied, const std::string& id, const std::string& sheet_name);
// The same when some writes into that item were made and the rest were not.
std::string NoAnswerInPartlyWrittenMessage(std::int32_t applied, const std::string& id, const std::string& sheet_name);
// `applied`: the records applied before the user closed the progress window.
std::string CancelledMessage(std::int32_t applied);
// When the drawing has no file name, there is no title-block file to name.
inline constexpr std::string_view kNoPathMessage = "Schriftfelddatei kann nicht geöffnet werden.";

}  // namespace pranmor

}  // namespace titleblock
