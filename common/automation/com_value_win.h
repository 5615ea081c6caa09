// Values and VARIANTs, converted in one place for the client and the server
// (whose write-back through a reference is in cadsim/com_boundary_win.h).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "common/automation/automation.h"
#include "common/automation/com_owners_win.h"

namespace titleblock {

// How objects cross: the client wraps each IDispatch pointer it receives in
// an Object, the server wraps each of its Objects in an IDispatch.
class DispatchBridge {
 public:
  virtual Object FromDispatch(ComPtr<IDispatch> dispatch) = 0;     // never null
  virtual ComPtr<IDispatch> ToDispatch(const Object& object) = 0;  // never empty

 protected:
  ~DispatchBridge() = default;
};

// VT_EMPTY, VT_BOOL, VT_I2, VT_I4, VT_R8, VT_BSTR and VT_DISPATCH map to the
// Value of that kind (a null object to "Nothing"); other reals and integers
// are changed to VT_R8 or VT_I4 first, references are followed. Anything else
// fails with errors::kTypeMismatch (FailUnconvertible).
Value ValueFromVariant(const VARIANT& variant, DispatchBridge& objects);
Variant VariantFromValue(const Value& value, DispatchBridge& objects);

// The argument that refers to `held`'s content, VT_BYREF of its kind; the
// callee may replace the content, which `held` then owns.
VARIANT ReferenceTo(Variant& held);

[[noreturn]] void FailUnconvertible(VARTYPE kind);

}  // namespace titleblock
