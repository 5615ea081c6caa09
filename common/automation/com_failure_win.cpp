#include "common/automation/com_failure_win.h"

#include <cstdint>
#include <string>

#include "common/automation/automation.h"
#include "common/base/utf16_win.h"
#include "common/base/windows_error_win.h"

namespace titleblock {

namespace {

bool IsControlCode(HRESULT result) { return FAILED(result) && HRESULT_FACILITY(result) == FACILITY_CONTROL; }

}  // namespace

void ThrowIfFailed(HRESULT result, ExcepInfo* exception, const char* file, int line) {
  if (SUCCEEDED(result)) return;
  std::string description;
  std::string source;
  if (result == DISP_E_EXCEPTION && exception) {
    EXCEPINFO& info = exception->get();
    if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
    if (FAILED(info.scode)) result = info.scode;
    if (info.bstrDescription) description = Utf8FromWide({info.bstrDescription, SysStringLen(info.bstrDescription)});
    if (info.bstrSource) source = Utf8FromWide({info.bstrSource, SysStringLen(info.bstrSource)});
  }
  if (description.empty()) description = SystemText(static_cast<DWORD>(result));
  const std::int32_t number = IsControlCode(result) ? HRESULT_CODE(result) : static_cast<std::int32_t>(result);
  Failure failure = AutomationFailure(number, std::move(description));
  failure.place = SourcePlace::Of(file, line);
  failure.source = std::move(source);
  throw failure;
}

}  // namespace titleblock
