#include "common/run/connection.h"

#include <string_view>

#include "common/automation/cad_model.h"
#include "common/base/stringhelper.h"

namespace titleblock {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A name that Windows resolves without the current folder: a drive with its
// root ("D:\Pläne\Rahmen.dft") or a share ("\\server\share\Rahmen.dft"),
// the extended-length forms among them. An unsaved drawing may give a bare
// name ("Zeichnung1"), which would name a file in whatever folder the
// program was started in.
bool IsAbsolutePath(std::string_view name) {
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.size() > 3 && is_letter(name[0]) && name[1] == ':' && IsSeparator(name[2])) return true;
  if (name.size() < 2 || !IsSeparator(name[0]) || !IsSeparator(name[1])) return false;
  // The server's name, the share's name, then the file.
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const std::size_t end = name.find_first_of("\\/", at);
    if (end == std::string_view::npos || end == at) return false;
    at = end + 1;
  }
  return at < name.size();
}

}  // namespace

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
    if (IsAbsolutePath(full_name)) connection.title_block_path = TitleBlockPath(full_name);
  });
  return ConnectionOutcome::Ready;
}

}  // namespace titleblock
