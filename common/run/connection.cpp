#include "common/run/connection.h"

#include "common/automation/cad_model.h"
#include "common/base/stringhelper.h"

namespace titleblock {

std::string TitleBlockPath(const std::string& full_name) {
  const std::size_t folder_end = full_name.find_last_of("\\/");
  const std::size_t last_dot = full_name.rfind('.');
  const bool file_name_has_dot =
      last_dot != std::string::npos && (folder_end == std::string::npos || last_dot > folder_end);
  return (file_name_has_dot ? CutAtLast(full_name, ".") : full_name) + ".xls";
}

ConnectionOutcome OpenDrawingConnection(ErrorState& errors, Platform& platform, DrawingConnection& connection) {
  errors.step([&] { connection.application = AsRole(platform.AttachRunning(kCadProgId), roles::kCadApplication); });
  if (errors.failed() || !connection.application) {
    errors.clear();
    platform.ShowMessage(std::string{kNoConnectionMessage});
    return ConnectionOutcome::NoConnection;
  }
  const Object& application = connection.application;
  if (!errors.test(
          [&] { return application->Get(members::kActiveDocumentType).ToInt32() == members::kDrawingDocumentType; }))
    return ConnectionOutcome::NotADrawing;

  // After a lost connection or no answer these make no call: the run stops at its start.
  errors.call(
      [&] { connection.document = AsRole(GetObject(application, members::kActiveDocument), roles::kDrawingDocument); });
  errors.call([&] {
    const std::string full_name = GetText(connection.document, members::kFullName);
    if (!full_name.empty()) connection.title_block_path = TitleBlockPath(full_name);
  });
  return ConnectionOutcome::Ready;
}

}  // namespace titleblock
