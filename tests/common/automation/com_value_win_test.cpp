// Values and VARIANTs, HRESULTs and Failures, and by-reference arguments
// through a served object within one process.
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

TEST(ValueFromVariant, GivesTheValueOfEachKindAndChangesTheOthersSensibly) {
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

TEST(ValueFromVariant, TextArrivesAsUtf8) {
  Variant text;
  V_BSTR(&text.get()) = SysAllocString(L"Maßstab ä");
  V_VT(&text.get()) = VT_BSTR;
  EXPECT_EQ(ValueFromVariant(text.get(), objects), Value{std::string{"Maßstab ä"}});
}

TEST(ValueFromVariant, FailsForWhatNoValueHolds) {
  const VARIANT too_wide = Of(VT_I8, [](VARIANT& v) { V_I8(&v) = 1LL << 40; });
  EXPECT_EQ(FailureOf([&] { ValueFromVariant(too_wide, objects); }).number, static_cast<std::int32_t>(DISP_E_OVERFLOW));
  const VARIANT null = Of(VT_NULL, [](VARIANT&) {});
  EXPECT_EQ(FailureOf([&] { ValueFromVariant(null, objects); }).number, errors::kTypeMismatch);
}

TEST(VariantFromValue, KeepsEachKind) {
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

// A line of this file, as a failure's place.
SourcePlace Here(int line) { return {"tests/common/automation/com_value_win_test.cpp", line}; }

TEST(ThrowIfFailed, KeepsTheNumberAndTheTextTheCalleeGaveAndNamesItsCallersPlace) {
  ExcepInfo exception;
  exception.put()->scode = E_FAIL;
  exception.get().bstrDescription = SysAllocString(L"Zeichnung gesperrt: ä");
  const int line = __LINE__ + 1;
  const Failure failure = FailureOf([&] { ThrowIfFailed(DISP_E_EXCEPTION, &exception); });
  EXPECT_EQ(failure.number, hresults::kFail);
  EXPECT_EQ(failure.description, "Zeichnung gesperrt: ä");
  EXPECT_TRUE(failure.place == Here(line)) << SourceLine(failure.place);

  const Failure plain = FailureOf([] { ThrowIfFailed(MK_E_UNAVAILABLE); });
  EXPECT_EQ(plain.number, static_cast<std::int32_t>(MK_E_UNAVAILABLE));
  EXPECT_FALSE(plain.description.empty());
  EXPECT_NO_THROW(ThrowIfFailed(S_FALSE));
}

// Every Windows error names the line that raised it, not the one place
// where the failures of Windows are made.
TEST(ThrowWindowsError, NamesItsCallersPlaceAndTheSystemsText) {
  const int line = __LINE__ + 1;
  const Failure failure = FailureOf([] { ThrowWindowsError(ERROR_FILE_NOT_FOUND, "cannot open D:\\x"); });
  EXPECT_EQ(failure.number, static_cast<std::int32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)));
  EXPECT_TRUE(failure.description.starts_with("cannot open D:\\x: ")) << failure.description;
  EXPECT_TRUE(failure.place == Here(line)) << SourceLine(failure.place);

  SetLastError(ERROR_ACCESS_DENIED);
  const int last_error_line = __LINE__ + 1;
  const Failure last = FailureOf([] { LastError().Throw(errors::kFileWriteFailed, "cannot write"); });
  EXPECT_EQ(last.number, errors::kFileWriteFailed);
  EXPECT_TRUE(last.place == Here(last_error_line)) << SourceLine(last.place);
}

// A close that changes the thread's last error, as a close may.
void CloseChangingTheLastError(int) { SetLastError(ERROR_INVALID_HANDLE); }

// Closing a held handle leaves the thread's last error as it was, so that a
// call's error is still there to read after its result took an owner's
// place: CreateMutexW's ERROR_ALREADY_EXISTS, say.
TEST(UniqueAny, KeepsTheLastErrorAcrossTheClose) {
  UniqueAny<int, CloseChangingTheLastError> owner{1};
  SetLastError(ERROR_ALREADY_EXISTS);
  owner.reset(2);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "replaced";
  owner = UniqueAny<int, CloseChangingTheLastError>{3};
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "moved into";
  owner.reset();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "emptied";
}

TEST(HResultFromFailure, SendsSmallNumbersAsControlCodesThatComeBackSmall) {
  for (const std::int32_t number : {errors::kTypeMismatch, static_cast<std::int32_t>(DISP_E_MEMBERNOTFOUND)}) {
    SCOPED_TRACE(number);
    EXCEPINFO raw{};
    const HRESULT result = HResultFromFailure(Failure{number, "kaputt"}, &raw);
    ExcepInfo exception;
    *exception.put() = raw;
    EXPECT_EQ(result, DISP_E_EXCEPTION);
    const Failure arrived = FailureOf([&] { ThrowIfFailed(result, &exception); });
    EXPECT_EQ(arrived.number, number);
    EXPECT_EQ(arrived.description, "kaputt");
  }
  EXPECT_EQ(HResultFromFailure(Failure{errors::kTypeMismatch, ""}, nullptr), static_cast<HRESULT>(0x800A000D));
}

// The server's place arrives as the failure's source; the failure's own
// place is the caller's, on this side.
TEST(HResultFromFailure, SendsTheServersPlaceAsTheSource) {
  EXCEPINFO raw{};
  const HRESULT result = HResultFromFailure(
      Failure{errors::kTypeMismatch, "kaputt", FailureKind::Ordinary, {"cadsim/drawing.cpp", 310}}, &raw);
  ExcepInfo exception;
  *exception.put() = raw;
  const int line = __LINE__ + 1;
  const Failure arrived = FailureOf([&] { ThrowIfFailed(result, &exception); });
  EXPECT_EQ(arrived.description, "kaputt");
  EXPECT_EQ(arrived.source, "cadsim/drawing.cpp:310");
  EXPECT_TRUE(arrived.place == Here(line)) << SourceLine(arrived.place);
}

// Records how each argument came and changes one passed by reference, as a
// server may.
class Amending final : public Dispatch {
 public:
  std::vector<PassBy> passes;

  Value Get(MemberId) override { return Value{}; }
  Value Get(MemberId, Value& argument, PassBy pass) override {
    Amend(argument, pass);
    return Value{std::string{"answer"}};
  }
  void Put(MemberId, Value& value, PassBy pass) override { Amend(value, pass); }
  Value Call(std::string_view) override { Fail(errors::kInvalidCall); }
  Value Call(std::string_view, Value& argument, PassBy pass) override {
    Amend(argument, pass);
    return Value{};
  }
  std::unique_ptr<ElementSource> Enumerate() override { Fail(errors::kInvalidCall); }
  Object As(const Role&) override { return Object{}; }

 private:
  void Amend(Value& argument, PassBy pass) {
    passes.push_back(pass);
    if (std::holds_alternative<double>(argument.storage()))
      argument = Value{argument.ToDouble() * 2};
    else
      argument = Value{argument.ToText() + " geändert"};
  }
};

TEST(ComDispatch, ACalleesChangeToAByReferenceArgumentComesBack) {
  auto amending = std::make_shared<Amending>();
  ComDispatch client{cadsim::Serve(Object{amending})};

  Value text{std::string{"Maß"}};
  EXPECT_EQ(client.Get(7, text, PassBy::Reference), Value{std::string{"answer"}});
  EXPECT_EQ(text, Value{std::string{"Maß geändert"}});
  Value real{1.25};
  client.Put(19, real, PassBy::Reference);
  EXPECT_EQ(real, Value{2.5});
  Value item{std::string{"T1"}};
  client.Call("Item", item, PassBy::Reference);
  EXPECT_EQ(item, Value{std::string{"T1 geändert"}});

  Value kept{std::string{"fest"}};
  client.Put(31, kept, PassBy::Value);
  EXPECT_EQ(kept, Value{std::string{"fest"}});
  EXPECT_EQ(amending->passes,
            (std::vector<PassBy>{PassBy::Reference, PassBy::Reference, PassBy::Reference, PassBy::Value}));
}

// An object that counts how often its names' numbers are asked for and
// hands everything else on to the object it stands for.
class CountingNames final : public IDispatch {
 public:
  explicit CountingNames(ComPtr<IDispatch> inner) : inner_(std::move(inner)) {}
  int asked = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IDispatch) return inner_->QueryInterface(iid, object);
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* members) override {
    ++asked;
    return inner_->GetIDsOfNames(iid, names, count, locale, members);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override {
    return inner_->Invoke(member, iid, locale, flags, parameters, result, exception, argument_error);
  }

 private:
  ComPtr<IDispatch> inner_;
  ULONG references_ = 1;
};

TEST(ComDispatch, AsksForTheNumberOfEachNameOnce) {
  CountingNames counting{cadsim::Serve(Object{std::make_shared<Amending>()})};
  {
    ComDispatch client{ComPtr<IDispatch>::Retain(&counting)};
    for (int call = 0; call < 3; ++call) {
      Value item{std::string{"T1"}};
      client.Call("Item", item, PassBy::Reference);
    }
  }
  EXPECT_EQ(counting.asked, 1);
}

}  // namespace

}  // namespace titleblock
