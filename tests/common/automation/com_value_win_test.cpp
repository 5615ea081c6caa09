// Values and VARIANTs, both ways.
#include "common/automation/com_value_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cadsim/com_boundary_win.h"
#include "cadsim/com_server_win.h"
#include "common/automation/com_dispatch_win.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_owners_win.h"
#include "common/base/win_resources_win.h"
#include "common/base/windows_error_win.h"
#include "tests/support/failure_of.h"

namespace titleblock {

namespace {

class TestObjects final : public DispatchBridge {
 public:
  Object FromDispatch(ComPtr<IDispatch> dispatch) override {
    return Object{std::make_shared<ComDispatch>(std::move(dispatch))};
  }
  ComPtr<IDispatch> ToDispatch(const Object& object) override { return cadsim::Serve(object); }
};

TestObjects objects;

VARIANT Of(VARTYPE kind, const std::function<void(VARIANT&)>& fill) {
  VARIANT variant;
  VariantInit(&variant);
  V_VT(&variant) = kind;
  fill(variant);
  return variant;
}

TEST(ComValue, ValueFromVariantGivesTheValueOfEachKindAndChangesTheOthersSensibly) {
  LONG referenced = 42;
  struct Case {
    const char* name;
    VARIANT variant;
    Value expected;
  };
  const Case cases[] = {
      {"empty", Of(VT_EMPTY, [](VARIANT&) {}), Value{}},
      {"true", Of(VT_BOOL, [](VARIANT& v) { V_BOOL(&v) = VARIANT_TRUE; }), Value{true}},
      {"16 bits", Of(VT_I2, [](VARIANT& v) { V_I2(&v) = -5; }), Value{std::int16_t{-5}}},
      {"32 bits", Of(VT_I4, [](VARIANT& v) { V_I4(&v) = 2004510816; }), Value{std::int32_t{2004510816}}},
      {"real", Of(VT_R8, [](VARIANT& v) { V_R8(&v) = 0.35; }), Value{0.35}},
      {"short real", Of(VT_R4, [](VARIANT& v) { V_R4(&v) = 1.5f; }), Value{1.5}},
      {"byte", Of(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 200; }), Value{std::int32_t{200}}},
      {"64 bits", Of(VT_I8, [](VARIANT& v) { V_I8(&v) = -7; }), Value{std::int32_t{-7}}},
      {"by reference", Of(VT_I4 | VT_BYREF, [&](VARIANT& v) { V_I4REF(&v) = &referenced; }), Value{std::int32_t{42}}},
      {"no object", Of(VT_DISPATCH, [](VARIANT& v) { V_DISPATCH(&v) = nullptr; }), Value{Object{}}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(ValueFromVariant(test_case.variant, objects), test_case.expected);
  }
}

TEST(ComValue, ValueFromVariantTextArrivesAsUtf8) {
  Variant text;
  V_BSTR(&text.get()) = SysAllocString(L"Maßstab ä");
  V_VT(&text.get()) = VT_BSTR;
  EXPECT_EQ(ValueFromVariant(text.get(), objects), Value{std::string{"Maßstab ä"}});
}

TEST(ComValue, ValueFromVariantFailsForWhatNoValueHolds) {
  const VARIANT too_wide = Of(VT_I8, [](VARIANT& v) { V_I8(&v) = 1LL << 40; });
  EXPECT_EQ(FailureOf([&] { ValueFromVariant(too_wide, objects); }).number, static_cast<std::int32_t>(DISP_E_OVERFLOW));
  const VARIANT null = Of(VT_NULL, [](VARIANT&) {});
  EXPECT_EQ(FailureOf([&] { ValueFromVariant(null, objects); }).number, errors::kTypeMismatch);
}

TEST(ComValue, VariantFromValueKeepsEachKind) {
  struct Case {
    Value value;
    VARTYPE kind;
  };
  const Case cases[] = {{Value{}, VT_EMPTY},
                        {Value{true}, VT_BOOL},
                        {Value{std::int16_t{1}}, VT_I2},
                        {Value{std::int32_t{1}}, VT_I4},
                        {Value{1.0}, VT_R8},
                        {Value{std::string{"ä"}}, VT_BSTR},
                        {Value{Object{}}, VT_DISPATCH}};
  for (const Case& test_case : cases) {
    SCOPED_TRACE(Describe(test_case.value));
    Variant variant = VariantFromValue(test_case.value, objects);
    EXPECT_EQ(V_VT(&variant.get()), test_case.kind);
    EXPECT_EQ(ValueFromVariant(variant.get(), objects), test_case.value);
  }
  EXPECT_EQ(V_BOOL(&VariantFromValue(Value{true}, objects).get()), VARIANT_TRUE);
}

}  // namespace

}  // namespace titleblock
