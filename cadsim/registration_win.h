// What the stand-in puts into the registry while it runs, and takes out again.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "common/automation/com_owners_win.h"
#include "common/base/win_resources_win.h"

namespace titleblock {

namespace cadsim {

// The stand-in's own class identifier, under which its application object
// is running; no real installation uses it.
inline constexpr CLSID kStandInClsid = {0x9c9cfc16, 0x1d8a, 0x493e, {0x82, 0x4b, 0x69, 0xe9, 0xae, 0xd2, 0xc5, 0xd0}};
// The type library that makes the role interfaces marshalable across processes.
inline constexpr GUID kRoleLibraryId = {0x89b85f74, 0xb85a, 0x494f, {0xbb, 0x57, 0x60, 0x0a, 0x66, 0x99, 0x4d, 0xa2}};

// `prog_id` → kStandInClsid and a type library with one dispinterface per
// role (cross-process QueryInterface for a custom interface needs one), both
// for the user alone (HKEY_CURRENT_USER\Software\Classes,
// RegisterTypeLibForUser), so that a standard user can run it. Where the
// user's classes do not show in HKEY_CLASSES_ROOT (wine 8), the ProgID goes
// there itself. Everything goes again when the Registration does.
class Registration {
 public:
  // Refuses with a Failure, writing nothing, where `prog_id` or a role's
  // interface already belongs to another program: the stand-in must never
  // damage a real installation.
  explicit Registration(std::wstring prog_id);
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  ~Registration();

 private:
  void Remove();

  std::wstring prog_id_;
  std::wstring library_path_;
  // Held loaded while registered: COM reads it for every object taken as a
  // role, to make its stub, and without a holder reads it from the file
  // anew each time.
  ComPtr<ITypeLib> loaded_library_;
  bool in_classes_root_ = false;  // the ProgID written where the user's classes did not show
};

// The class `prog_id` names in the registry, as written there; empty when
// the ProgID is not registered.
std::wstring RegisteredClass(const std::wstring& prog_id);

std::wstring StringFromGuid(const GUID& guid);

}  // namespace cadsim

}  // namespace titleblock
