#include "cadsim/com_server_win.h"

#include <array>
#include <deque>
#include <optional>
#include <utility>

#include "cadsim/com_boundary_win.h"
#include "common/automation/cad_model.h"
#include "common/automation/com_dispatch_win.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_value_win.h"

namespace titleblock {

namespace cadsim {

namespace {

// Numbers of our own for the two members reached by name, apart from every
// member number of the object model.
constexpr DISPID kItemMember = 0x40000001;
constexpr DISPID kCountMember = 0x40000002;

class ServerObjects final : public DispatchBridge {
 public:
  Object FromDispatch(ComPtr<IDispatch> dispatch) override {
    return Object{std::make_shared<ComDispatch>(std::move(dispatch))};
  }
  ComPtr<IDispatch> ToDispatch(const Object& object) override {
    if (auto* remote = dynamic_cast<ComDispatch*>(&*object)) return ComPtr<IDispatch>::Retain(remote->get());
    return Serve(object);
  }
};

ServerObjects server_objects;
bool failed_batches_empty = false;
std::string_view request_kind;  // the request's first method of ours; the stand-in serves on one thread

void RequestIs(std::string_view kind) {
  if (request_kind.empty()) request_kind = kind;
}

// COM takes the object's identity before it asks for the role, with a
// QueryInterface for IUnknown and a Release: the role decides.
void RequestIsConversion() {
  if (request_kind.empty() || request_kind == "release") request_kind = "conversion";
}

struct RoleInterface {
  const Role* role;
  IID iid;
};

const std::array<RoleInterface, 8>& RoleInterfaces() {
  static const std::array<RoleInterface, 8> interfaces = [] {
    std::array<RoleInterface, 8> table{};
    std::size_t index = 0;
    for (const Role* role : ServedRoles()) table[index++] = {role, GuidFromString(role->iid)};
    return table;
  }();
  return interfaces;
}

// The enumerator behind DISPID_NEWENUM. A move that fails after some elements
// of a batch hands those over (S_FALSE: fewer than asked; S_OK would make the
// standard proxy pass on the whole batch) and reports the failure on the next
// call, so that the client meets it exactly where the collection failed.
// Answering failed batches empty, it gives the failure alone and stays where
// the batch began: the elements it did not hand over come first on the
// following calls, and the failure again after them.
class ServerEnumerator final : public IEnumVARIANT {
 public:
  explicit ServerEnumerator(std::unique_ptr<ElementSource> source) : source_(std::move(source)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IUnknown && iid != IID_IEnumVARIANT) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* elements, ULONG* fetched) override {
    RequestIs("batch");
    ULONG done = 0;
    for (; done < count && !held_back_.empty(); ++done) {
      elements[done] = held_back_.front().release();
      held_back_.pop_front();
    }
    HRESULT result = done < count ? std::exchange(pending_, S_OK) : S_OK;
    while (SUCCEEDED(result) && done < count) {
      result = ReportFailures(nullptr, [&] {
        Value element;
        if (!source_->Next(element)) return S_FALSE;
        elements[done] = VariantFromValue(element, server_objects).release();
        return S_OK;
      });
      if (result != S_OK) break;
      ++done;
    }
    if (FAILED(result) && done > 0 && failed_batches_empty) {
      while (done > 0) held_back_.push_front(Variant::Adopt(elements[--done]));
      pending_ = result;
    } else if (FAILED(result) && done > 0) {
      pending_ = result;
      result = S_FALSE;
    }
    if (fetched) *fetched = done;
    return result;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    for (; count > 0; --count) {
      Variant skipped;
      const HRESULT result = Next(1, skipped.put(), nullptr);
      if (result != S_OK) return result;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** clone) override {
    *clone = nullptr;
    return E_NOTIMPL;
  }

 private:
  ~ServerEnumerator() = default;

  std::unique_ptr<ElementSource> source_;
  std::deque<Variant> held_back_;  // of a batch answered empty
  HRESULT pending_ = S_OK;
  std::atomic<ULONG> references_{1};
};

}  // namespace

bool SameMemberName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

std::span<const Role* const> ServedRoles() {
  static constexpr const Role* kRoles[] = {
      &roles::kCadApplication, &roles::kDrawingDocument, &roles::kSheetCollection, &roles::kDrawingSheet,
      &roles::kTextBoxItem,    &roles::kSingleTextItem,  &roles::kTripleTextItem,  &roles::kTextBoxFormat,
  };
  return kRoles;
}

HRESULT ServerObject::QueryInterface(REFIID iid, void** object) {
  if (iid != IID_IUnknown && iid != IID_IDispatch) RequestIsConversion();
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && !AnswersRole(iid)) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

bool ServerObject::AnswersRole(REFIID iid) {
  for (const RoleInterface& candidate : RoleInterfaces()) {
    if (iid != candidate.iid) continue;
    try {
      return static_cast<bool>(target_->As(*candidate.role));
    } catch (const Failure&) {
      return false;
    }
  }
  return false;
}

ULONG ServerObject::AddRef() { return ++references_; }

ULONG ServerObject::Release() {
  const ULONG left = --references_;
  if (left == 0) RequestIs("release");
  if (left == 0) delete this;
  return left;
}

HRESULT ServerObject::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT ServerObject::GetTypeInfo(UINT /*iTInfo*/, LCID /*lcid*/, ITypeInfo** info) {
  *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT ServerObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID /*lcid*/, DISPID* members) {
  RequestIs("name");
  for (UINT index = 0; index < count; ++index) members[index] = DISPID_UNKNOWN;
  if (count == 0) return DISP_E_UNKNOWNNAME;
  members[0] = MemberNamed(names[0]);
  return members[0] == DISPID_UNKNOWN || count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

DISPID ServerObject::MemberNamed(std::wstring_view name) {
  if (SameMemberName(name, L"Item")) return kItemMember;
  if (SameMemberName(name, L"Count")) return kCountMember;
  return DISPID_UNKNOWN;
}

Value ServerObject::Perform(DISPID member, WORD flags, Value* argument, PassBy pass) {
  Dispatch& target = *target_;
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    if (!argument) Fail(static_cast<std::int32_t>(DISP_E_BADPARAMCOUNT), "a put needs its value");
    target.Put(member, *argument, pass);
    return Value{};
  }
  if (member == kItemMember || member == kCountMember) {
    const std::string_view name = member == kItemMember ? names::kItem : names::kCount;
    return argument ? target.Call(name, *argument, pass) : target.Call(name);
  }
  return argument ? target.Get(member, *argument, pass) : target.Get(member);
}

namespace {

std::string_view RequestKindOf(DISPID member, WORD flags) {
  if (member == DISPID_NEWENUM) return "enumerator";
  return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 ? "write" : "read";
}

// DISPID_NEWENUM's answer: an enumerator over `elements`, as IUnknown.
HRESULT NewEnumerator(std::unique_ptr<ElementSource> elements, VARIANT* result) {
  auto* enumerator = new ServerEnumerator(std::move(elements));
  if (result) {
    VariantInit(result);
    V_VT(result) = VT_UNKNOWN;
    V_UNKNOWN(result) = enumerator;
  } else {
    enumerator->Release();
  }
  return S_OK;
}

}  // namespace

HRESULT ServerObject::Invoke(DISPID member, REFIID, LCID /*lcid*/, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                             EXCEPINFO* exception, UINT* /*puArgErr*/) {
  RequestIs(RequestKindOf(member, flags));
  return ReportFailures(exception, [&]() -> HRESULT {
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    const UINT named = put ? 1 : 0;
    if (parameters->cNamedArgs != named || (put && parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
      return DISP_E_NONAMEDARGS;
    if (parameters->cArgs > 1) return DISP_E_BADPARAMCOUNT;

    if (member == DISPID_NEWENUM)
      return parameters->cArgs != 0 ? DISP_E_BADPARAMCOUNT : NewEnumerator(target_->Enumerate(), result);

    std::optional<Value> argument;
    PassBy pass = PassBy::Value;
    if (parameters->cArgs == 1) {
      VARIANT& passed = parameters->rgvarg[0];
      argument = ValueFromVariant(passed, server_objects);
      pass = V_VT(&passed) & VT_BYREF ? PassBy::Reference : PassBy::Value;
    }
    const std::optional<Value> before = argument;
    Value answer = Perform(member, flags, argument ? &*argument : nullptr, pass);
    if (pass == PassBy::Reference && !(*argument == *before))
      AssignThroughReference(parameters->rgvarg[0], *argument, server_objects);
    if (result) *result = VariantFromValue(answer, server_objects).release();
    return S_OK;
  });
}

void AnswerFailedBatchesEmpty(bool empty) { failed_batches_empty = empty; }

std::string_view TakeRequestKind() {
  const std::string_view kind = std::exchange(request_kind, std::string_view{});
  return kind.empty() ? "other" : kind;
}

ComPtr<IDispatch> Serve(Object object) { return ComPtr<IDispatch>::Adopt(new ServerObject(std::move(object))); }

}  // namespace cadsim

}  // namespace titleblock
