#include "common/automation/com_value_win.h"

#include <string>
#include <type_traits>

#include "common/automation/com_failure_win.h"
#include "common/base/utf16_win.h"

namespace titleblock {

void FailUnconvertible(VARTYPE kind) {
  Fail(errors::kTypeMismatch, "no value of variant type " + std::to_string(kind));
}

namespace {

Value Changed(const VARIANT& variant, VARTYPE kind, DispatchBridge& objects) {
  Variant changed;
  ThrowIfFailed(VariantChangeType(changed.put(), const_cast<VARIANT*>(&variant), 0, kind));
  return ValueFromVariant(changed.get(), objects);
}

Value FromUnknown(IUnknown* unknown, DispatchBridge& objects) {
  if (!unknown) return Value{Object{}};
  ComPtr<IDispatch> dispatch;
  if (FAILED(unknown->QueryInterface(IID_IDispatch, dispatch.put_void()))) FailUnconvertible(VT_UNKNOWN);
  return Value{objects.FromDispatch(std::move(dispatch))};
}

}  // namespace

Value ValueFromVariant(const VARIANT& variant, DispatchBridge& objects) {
  if (V_VT(&variant) & VT_BYREF) {
    Variant direct;
    ThrowIfFailed(VariantCopyInd(direct.put(), const_cast<VARIANT*>(&variant)));
    return ValueFromVariant(direct.get(), objects);
  }
  switch (V_VT(&variant)) {
    case VT_EMPTY:
      return Value{};
    case VT_BOOL:
      return Value{V_BOOL(&variant) != VARIANT_FALSE};
    case VT_I2:
      return Value{std::int16_t{V_I2(&variant)}};
    case VT_I4:
      return Value{std::int32_t{V_I4(&variant)}};
    case VT_R8:
      return Value{V_R8(&variant)};
    case VT_BSTR:
      return Value{Utf8FromWide({V_BSTR(&variant), V_BSTR(&variant) ? SysStringLen(V_BSTR(&variant)) : 0U})};
    case VT_DISPATCH:
      if (!V_DISPATCH(&variant)) return Value{Object{}};
      return Value{objects.FromDispatch(ComPtr<IDispatch>::Retain(V_DISPATCH(&variant)))};
    case VT_UNKNOWN:
      return FromUnknown(V_UNKNOWN(&variant), objects);
    case VT_R4:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
      return Changed(variant, VT_R8, objects);
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
      return Changed(variant, VT_I4, objects);
  }
  FailUnconvertible(V_VT(&variant));
}

Variant VariantFromValue(const Value& value, DispatchBridge& objects) {
  Variant result;
  VARIANT& variant = result.get();
  std::visit(
      [&](const auto& content) {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, bool>) {
          V_VT(&variant) = VT_BOOL;
          V_BOOL(&variant) = content ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
          V_VT(&variant) = VT_I2;
          V_I2(&variant) = content;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          V_VT(&variant) = VT_I4;
          V_I4(&variant) = content;
        } else if constexpr (std::is_same_v<T, double>) {
          V_VT(&variant) = VT_R8;
          V_R8(&variant) = content;
        } else if constexpr (std::is_same_v<T, std::string>) {
          V_BSTR(&variant) = BstrFromUtf8(content).release();
          V_VT(&variant) = VT_BSTR;
        } else if constexpr (std::is_same_v<T, Object>) {
          V_DISPATCH(&variant) = content ? objects.ToDispatch(content).release() : nullptr;
          V_VT(&variant) = VT_DISPATCH;
        }
      },
      value.storage());
  return result;
}

VARIANT ReferenceTo(Variant& held) {
  VARIANT& target = held.get();
  VARIANT reference;
  VariantInit(&reference);
  switch (V_VT(&target)) {
    case VT_BOOL:
      V_BOOLREF(&reference) = &V_BOOL(&target);
      break;
    case VT_I2:
      V_I2REF(&reference) = &V_I2(&target);
      break;
    case VT_I4:
      V_I4REF(&reference) = &V_I4(&target);
      break;
    case VT_R8:
      V_R8REF(&reference) = &V_R8(&target);
      break;
    case VT_BSTR:
      V_BSTRREF(&reference) = &V_BSTR(&target);
      break;
    case VT_DISPATCH:
      V_DISPATCHREF(&reference) = &V_DISPATCH(&target);
      break;
    default:
      V_VT(&reference) = VT_VARIANT | VT_BYREF;
      V_VARIANTREF(&reference) = &target;
      return reference;
  }
  V_VT(&reference) = V_VT(&target) | VT_BYREF;
  return reference;
}

}  // namespace titleblock
