#include "cadsim/registration_win.h"

#include <oleauto.h>

#include <optional>

#include "cadsim/com_boundary_win.h"
#include "cadsim/com_server_win.h"
#include "common/automation/com_dispatch_win.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_owners_win.h"
#include "common/base/utf16_win.h"
#include "common/base/windows_error_win.h"

// Exported by oleaut32 (Windows Vista and later), missing from mingw-w64's oleauto.h.
extern "C" {
HRESULT WINAPI RegisterTypeLibForUser(ITypeLib* library, OLECHAR* path, OLECHAR* help_folder);
HRESULT WINAPI UnRegisterTypeLibForUser(REFGUID library, WORD major, WORD minor, LCID locale, SYSKIND kind);
}

namespace titleblock {

namespace cadsim {

namespace {

std::optional<std::wstring> DefaultValue(const std::wstring& key) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.resize(wcsnlen(value.c_str(), value.size()));
  return value;
}

bool NamesGuid(const std::wstring& text, const GUID& guid) {
  GUID named;
  return SUCCEEDED(CLSIDFromString(text.c_str(), &named)) && named == guid;
}

void CheckOwnership(const std::wstring& prog_id) {
  if (const auto registered = DefaultValue(prog_id + L"\\CLSID"); registered && !NamesGuid(*registered, kStandInClsid))
    Fail(hresults::kAccessDenied, Utf8FromWide(prog_id) + " belongs to another program (" + Utf8FromWide(*registered) +
                                      "); the stand-in leaves it alone");
  for (const Role* role : ServedRoles()) {
    const std::wstring key = L"Interface\\" + WideFromUtf8(role->iid) + L"\\TypeLib";
    if (const auto library = DefaultValue(key); library && !NamesGuid(*library, kRoleLibraryId))
      Fail(hresults::kAccessDenied, "the interface of " + std::string{role->name} +
                                        " belongs to another program's type library " + Utf8FromWide(*library) +
                                        "; the stand-in leaves it alone");
  }
}

// The user's own classes, which Windows shows in HKEY_CLASSES_ROOT over the
// machine's and a standard user may write.
constexpr const wchar_t* kUserClasses = L"Software\\Classes\\";

void WriteDefaultValue(HKEY root, const std::wstring& key_name, const std::wstring& value) {
  RegistryKey key;
  if (const LONG code = RegCreateKeyExW(root, key_name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr);
      code != ERROR_SUCCESS)
    ThrowWindowsError(code, "cannot create " + Utf8FromWide(key_name));
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  if (const LONG code =
          RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
      code != ERROR_SUCCESS)
    ThrowWindowsError(code, "cannot write " + Utf8FromWide(key_name));
}

std::wstring LibraryPath() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) LastError().Throw("no folder for the role library");
  return std::wstring{folder, length} + L"cadsim-roles.tlb";
}

// One dispinterface per role, deriving from IDispatch: calls still go through
// IDispatch::Invoke, the library only lets the interface identifiers cross.
void WriteRoleLibrary(const std::wstring& path) {
  ComPtr<ICreateTypeLib2> library;
  ThrowIfFailed(CreateTypeLib2(SYS_WIN64, path.c_str(), library.put()));
  ThrowIfFailed(library->SetGuid(kRoleLibraryId));
  ThrowIfFailed(library->SetName(const_cast<LPOLESTR>(L"CadsimRoles")));
  ThrowIfFailed(library->SetVersion(1, 0));
  ThrowIfFailed(library->SetLcid(LOCALE_NEUTRAL));

  ComPtr<ITypeLib> standard;
  ThrowIfFailed(LoadRegTypeLib(IID_StdOle, STDOLE2_MAJORVERNUM, STDOLE2_MINORVERNUM, STDOLE2_LCID, standard.put()));
  ComPtr<ITypeInfo> dispatch;
  ThrowIfFailed(standard->GetTypeInfoOfGuid(IID_IDispatch, dispatch.put()));

  for (const Role* role : ServedRoles()) {
    const std::wstring name = WideFromUtf8(role->name);
    ComPtr<ICreateTypeInfo> info;
    ThrowIfFailed(library->CreateTypeInfo(const_cast<LPOLESTR>(name.c_str()), TKIND_DISPATCH, info.put()));
    ThrowIfFailed(info->SetGuid(GuidFromString(role->iid)));
    HREFTYPE base = 0;
    ThrowIfFailed(info->AddRefTypeInfo(dispatch.get(), &base));
    ThrowIfFailed(info->AddImplType(0, base));
  }
  ThrowIfFailed(library->SaveAllChanges());

  ComPtr<ITypeLib> written;
  ThrowIfFailed(library->QueryInterface(IID_ITypeLib, written.put_void()));
  ThrowIfFailed(RegisterTypeLibForUser(written.get(), const_cast<LPOLESTR>(path.c_str()), nullptr));
}

}  // namespace

std::wstring StringFromGuid(const GUID& guid) {
  wchar_t text[40];
  const int length = StringFromGUID2(guid, text, 40);
  return std::wstring{text, static_cast<std::size_t>(length > 0 ? length - 1 : 0)};
}

std::wstring RegisteredClass(const std::wstring& prog_id) { return DefaultValue(prog_id + L"\\CLSID").value_or(L""); }

Registration::Registration(std::wstring prog_id) : prog_id_(std::move(prog_id)), library_path_(LibraryPath()) {
  CheckOwnership(prog_id_);
  try {
    // For the user alone. Wine 8 does not show the user's classes in
    // HKEY_CLASSES_ROOT; there, where no elevation is needed, the ProgID
    // goes into HKEY_CLASSES_ROOT itself.
    WriteDefaultValue(HKEY_CURRENT_USER, kUserClasses + prog_id_ + L"\\CLSID", StringFromGuid(kStandInClsid));
    if (!NamesGuid(RegisteredClass(prog_id_), kStandInClsid)) {
      RegDeleteTreeW(HKEY_CURRENT_USER, (kUserClasses + prog_id_).c_str());
      WriteDefaultValue(HKEY_CLASSES_ROOT, prog_id_ + L"\\CLSID", StringFromGuid(kStandInClsid));
      in_classes_root_ = true;
    }
    WriteRoleLibrary(library_path_);
    ThrowIfFailed(LoadRegTypeLib(kRoleLibraryId, 1, 0, LOCALE_NEUTRAL, loaded_library_.put()));
  } catch (...) {
    Remove();
    throw;
  }
}

Registration::~Registration() { Remove(); }

void Registration::Remove() {
  loaded_library_.reset();
  UnRegisterTypeLibForUser(kRoleLibraryId, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
  DeleteFileW(library_path_.c_str());
  if (!NamesGuid(RegisteredClass(prog_id_), kStandInClsid)) return;
  if (in_classes_root_)
    RegDeleteTreeW(HKEY_CLASSES_ROOT, prog_id_.c_str());
  else
    RegDeleteTreeW(HKEY_CURRENT_USER, (kUserClasses + prog_id_).c_str());
}

}  // namespace cadsim

}  // namespace titleblock
