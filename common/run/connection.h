// The drawing connection: the running CAD application, its active drawing and
// the path of the title-block file beside it.
#pragma once

#include <optional>
#include <string>

#include "common/automation/automation.h"
#include "common/base/error_state.h"
#include "common/run/exit_code.h"
#include "common/run/platform.h"

namespace titleblock {

struct DrawingConnection {
  Object application;
  Object document;
  // Absent when the document's full name could not be read or is no
  // absolute path (empty, or a bare name such as "Zeichnung1"): the runs
  // then touch no file at all.
  std::optional<std::string> title_block_path;
};

enum class ConnectionOutcome { Ready, NoConnection, NotADrawing };

// The exit code of a run that ends with the connection; not for Ready.
constexpr ExitCode ExitCodeOf(ConnectionOutcome outcome) {
  return outcome == ConnectionOutcome::NoConnection ? ExitCode::NoConnection : ExitCode::NotADrawing;
}

inline constexpr std::string_view kNoConnectionMessage = "Kein Verbindungsaufbau zu Solid Edge möglich";

ConnectionOutcome OpenDrawingConnection(ErrorState& errors, Platform& platform, DrawingConnection& connection);

// The title-block file that belongs to a drawing: the full name with its
// extension replaced by ".xls". A dot in a folder name is no extension.
std::string TitleBlockPath(const std::string& full_name);

}  // namespace titleblock
