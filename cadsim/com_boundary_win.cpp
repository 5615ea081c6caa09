#include "cadsim/com_boundary_win.h"

#include "common/automation/com_failure_win.h"

namespace titleblock {

namespace {

// A small error number of ours, as a server reports it.
HRESULT ControlCode(std::int32_t number) { return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number); }

}  // namespace

HRESULT HResultFromFailure(const Failure& failure, EXCEPINFO* exception) {
  HRESULT result = failure.number < 0                               ? static_cast<HRESULT>(failure.number)
                   : failure.number > 0 && failure.number <= 0xFFFF ? ControlCode(failure.number)
                                                                    : E_FAIL;
  if (!exception) return result;
  *exception = EXCEPINFO{};
  exception->bstrDescription = BstrFromUtf8(failure.description).release();
  // The stand-in's own place, for the developer on the calling side.
  if (failure.place.line != 0) exception->bstrSource = BstrFromUtf8(SourceLine(failure.place)).release();
  exception->scode = result;
  return DISP_E_EXCEPTION;
}

void AssignThroughReference(VARIANT& reference, const Value& value, DispatchBridge& objects) {
  Variant fresh = VariantFromValue(value, objects);
  const VARTYPE kind = V_VT(&reference) & ~VT_BYREF;
  if (kind == VT_VARIANT) {
    VariantClear(V_VARIANTREF(&reference));
    *V_VARIANTREF(&reference) = fresh.release();
    return;
  }
  if (V_VT(&fresh.get()) != kind) ThrowIfFailed(VariantChangeType(&fresh.get(), &fresh.get(), 0, kind));
  switch (kind) {
    case VT_BOOL:
      *V_BOOLREF(&reference) = V_BOOL(&fresh.get());
      return;
    case VT_I2:
      *V_I2REF(&reference) = V_I2(&fresh.get());
      return;
    case VT_I4:
      *V_I4REF(&reference) = V_I4(&fresh.get());
      return;
    case VT_R8:
      *V_R8REF(&reference) = V_R8(&fresh.get());
      return;
    case VT_BSTR:
      SysFreeString(*V_BSTRREF(&reference));
      *V_BSTRREF(&reference) = fresh.release().bstrVal;
      return;
    case VT_DISPATCH:
      if (*V_DISPATCHREF(&reference)) (*V_DISPATCHREF(&reference))->Release();
      *V_DISPATCHREF(&reference) = fresh.release().pdispVal;
      return;
  }
  FailUnconvertible(kind);
}

void RevokeActiveObjectOf(DWORD registration) { RevokeActiveObject(registration, nullptr); }

ActiveObjectRegistration RegisterActiveObjectOf(IUnknown* object, const CLSID& clsid) {
  DWORD registration = 0;
  ThrowIfFailed(RegisterActiveObject(object, clsid, ACTIVEOBJECT_STRONG, &registration));
  return ActiveObjectRegistration{registration};
}

}  // namespace titleblock
