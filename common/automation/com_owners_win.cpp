#include "common/automation/com_owners_win.h"

#include "common/automation/com_failure_win.h"
#include "common/base/utf16_win.h"

namespace titleblock {

Bstr BstrFromWide(std::wstring_view text) {
  Bstr made{SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))};
  if (!made) ThrowIfFailed(E_OUTOFMEMORY);
  return made;
}

Bstr BstrFromUtf8(std::string_view text) { return BstrFromWide(WideFromUtf8(text)); }

void ExcepInfo::clear() {
  SysFreeString(info_.bstrSource);
  SysFreeString(info_.bstrDescription);
  SysFreeString(info_.bstrHelpFile);
  info_ = EXCEPINFO{};
}

ComInitialization::ComInitialization()
    : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}

ComInitialization::~ComInitialization() {
  if (SUCCEEDED(result_)) CoUninitialize();
}

}  // namespace titleblock
