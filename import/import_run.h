// The import run: every record of the title-block file written back into the
// item of its ID on the sheet of its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/connection.h"
#include "common/error_state.h"
#include "common/exit_code.h"
#include "common/platform.h"
#include "common/titleblock_file.h"
#include "import/record_write.h"

namespace titleblock {

namespace pranmor {

// The rest of Main once the connection is ready. A sheet the drawing lacks,
// a record that cannot be read, a value that cannot be written, a file
// changed between its two readings, a lost connection to the CAD application
// and a call it did not answer within the busy wait stop the run with the
// progress window left open. A record that names no item of the drawing is
// passed over, and the run's end names it. Gives the program's exit code.
ExitCode RunImport(ErrorState& errors, Platform& platform, const DrawingConnection& connection);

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
