#include "common/automation/com_dispatch_win.h"

#include <vector>

#include "common/automation/call_thread_win.h"
#include "common/automation/com_failure_win.h"
#include "common/automation/com_message_filter_win.h"
#include "common/automation/com_value_win.h"
#include "common/base/utf16_win.h"
#include "common/base/windows_error_win.h"

namespace titleblock {

namespace {

class ClientObjects final : public DispatchBridge {
 public:
  Object FromDispatch(ComPtr<IDispatch> dispatch) override {
    return Object{std::make_shared<ComDispatch>(std::move(dispatch))};
  }
  ComPtr<IDispatch> ToDispatch(const Object& object) override {
    auto* remote = dynamic_cast<ComDispatch*>(&*object);
    if (!remote) Fail(errors::kTypeMismatch, "not an object of the CAD application");
    return ComPtr<IDispatch>::Retain(remote->get());
  }
};

ClientObjects client_objects;

// Whether the application behind `dispatch` answers a call at all.
HRESULT Probe(IDispatch* dispatch) {
  UINT count = 0;
  return dispatch->GetTypeInfoCount(&count);
}

// Throws a Failure for a failed `result`, as ThrowIfFailed does. A failure
// that does not itself say whether the CAD application is still there (an
// object without the interface asked for, a server's own error) is followed
// by one call that a live application answers, made only then: where that
// fails too, but for a busy application's rejection, the application is
// gone, and the failure is a lost connection, not the end of a collection or
// an item without its role.
void ThrowIfFailedOrGone(HRESULT result, IDispatch* application_object, ExcepInfo* exception = nullptr,
                         const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (SUCCEEDED(result)) return;
  if (AutomationFailure(result, {}).kind == FailureKind::Ordinary) {
    const HRESULT probe = AttemptCall([&] { return Probe(application_object); });
    if (FAILED(probe) && !Rejected(probe)) {
      Failure lost = AutomationFailure(probe, "the CAD application is gone: " + SystemText(probe));
      lost.kind = FailureKind::ConnectionLost;
      lost.place = SourcePlace::Of(file, line);
      throw lost;
    }
  }
  ThrowIfFailed(result, exception, file, line);
}

// Fetches several elements per call, since each call crosses into the CAD
// application's process, and hands them on one at a time. The end is a Next
// that gives S_FALSE and no element: after a short batch the enumerator is
// asked once more, so that a failure of the move after its last element
// still arrives, where the collection had it. A batch that fails hands on
// the elements it gave before its failure. A full batch that fails without
// any element, as some servers answer a batch with one bad element in it, is
// asked again one element at a time from there, so that the elements before
// the bad one still arrive; a single element that fails fails the move.
class ComElementSource final : public ElementSource {
 public:
  ComElementSource(ComPtr<IEnumVARIANT> enumerator, ComPtr<IDispatch> collection)
      : enumerator_(std::move(enumerator)), collection_(std::move(collection)) {}
  ~ComElementSource() override {
    const bool released = ReleaseOnCallThread([&] {
      fetched_.clear();
      enumerator_.reset();
      collection_.reset();
    });
    if (released) return;
    (void)enumerator_.release();
    (void)collection_.release();
    for (Variant& element : fetched_) (void)element.release();  // left to the process's end
  }
  ComElementSource(const ComElementSource&) = delete;
  ComElementSource& operator=(const ComElementSource&) = delete;

  bool Next(Value& element) override {
    bool more = false;
    OnCallThread([&] { more = NextHere(element); });
    return more;
  }

 private:
  bool NextHere(Value& element) {
    if (position_ == fetched_.size()) {
      if (FAILED(failed_batch_)) ThrowIfFailedOrGone(failed_batch_, collection_.get());
      Fetch();
      if (fetched_.empty()) return false;
    }
    element = ValueFromVariant(fetched_[position_++].get(), client_objects);
    return true;
  }

  static constexpr ULONG kBatch = 16;

  void Fetch() {
    const bool after_short_batch = !fetched_.empty() && fetched_.size() < batch_;
    fetched_.clear();
    position_ = 0;
    VARIANT batch[kBatch];
    for (VARIANT& element : batch) VariantInit(&element);
    ULONG count = 0;
    const HRESULT result = CallWhileBusy([&] { return enumerator_->Next(batch_, batch, &count); });
    for (ULONG index = 0; index < count && index < batch_; ++index) fetched_.push_back(Variant::Adopt(batch[index]));
    if (FAILED(result) && fetched_.empty() && batch_ > 1 && !after_short_batch && !Rejected(result)) {
      batch_ = 1;
      return Fetch();
    }
    if (FAILED(result) && fetched_.empty()) ThrowIfFailedOrGone(result, collection_.get());
    if (FAILED(result)) failed_batch_ = result;
  }

  ComPtr<IEnumVARIANT> enumerator_;
  ComPtr<IDispatch> collection_;  // asked whether the application is still there, after a failed move
  ULONG batch_ = kBatch;          // elements asked for per call
  std::vector<Variant> fetched_;
  std::size_t position_ = 0;
  HRESULT failed_batch_ = S_OK;  // met after the elements its batch still gave
};

}  // namespace

// AttachRunningObject's work, on the call thread.
Object AttachRunningObjectHere(const CLSID& clsid);

ComDispatch::~ComDispatch() {
  if (!ReleaseOnCallThread([&] { dispatch_.reset(); })) (void)dispatch_.release();
}

// The argument's conversions and the result's are made on the call thread
// too: an object among them is a reference to count there.
Value ComDispatch::Invoke(DISPID member, WORD flags, Value* argument, PassBy pass) {
  Value value;
  OnCallThread([&] { value = InvokeHere(member, flags, argument, pass); });
  return value;
}

Value ComDispatch::InvokeHere(DISPID member, WORD flags, Value* argument, PassBy pass) {
  Variant held;
  VARIANT passed;
  VariantInit(&passed);
  if (argument) {
    held = VariantFromValue(*argument, client_objects);
    passed = pass == PassBy::Reference ? ReferenceTo(held) : held.get();
  }
  DISPID put_name = DISPID_PROPERTYPUT;
  const bool put = flags == DISPATCH_PROPERTYPUT;
  DISPPARAMS parameters{argument ? &passed : nullptr, put ? &put_name : nullptr, argument ? 1U : 0U, put ? 1U : 0U};
  Variant result;
  ExcepInfo exception;
  UINT argument_error = 0;
  ThrowIfFailedOrGone(CallWhileBusy([&] {
                        return dispatch_->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &parameters,
                                                 put ? nullptr : result.put(), exception.put(), &argument_error);
                      }),
                      dispatch_.get(), &exception);
  if (argument && pass == PassBy::Reference) *argument = ValueFromVariant(held.get(), client_objects);
  return ValueFromVariant(result.get(), client_objects);
}

DISPID ComDispatch::MemberNamed(std::string_view name) {
  if (const auto known = numbers_of_names_.find(name); known != numbers_of_names_.end()) return known->second;
  const std::wstring wide = WideFromUtf8(name);
  LPOLESTR names[] = {const_cast<LPOLESTR>(wide.c_str())};
  DISPID member = DISPID_UNKNOWN;
  OnCallThread([&] {
    ThrowIfFailedOrGone(
        CallWhileBusy([&] { return dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member); }),
        dispatch_.get());
  });
  numbers_of_names_.emplace(name, member);
  return member;
}

Value ComDispatch::Get(MemberId member) { return Invoke(member, DISPATCH_PROPERTYGET); }

Value ComDispatch::Get(MemberId member, Value& argument, PassBy pass) {
  return Invoke(member, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &argument, pass);
}

void ComDispatch::Put(MemberId member, Value& value, PassBy pass) {
  Invoke(member, DISPATCH_PROPERTYPUT, &value, pass);
}

Value ComDispatch::Call(std::string_view name) {
  return Invoke(MemberNamed(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET);
}

Value ComDispatch::Call(std::string_view name, Value& argument, PassBy pass) {
  const DISPID member = MemberNamed(name);
  return Invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &argument, pass);
}

std::unique_ptr<ElementSource> ComDispatch::Enumerate() {
  std::unique_ptr<ElementSource> source;
  OnCallThread([&] {
    Variant enumerator;
    VARIANT* raw = enumerator.put();
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ExcepInfo exception;
    UINT argument_error = 0;
    ThrowIfFailedOrGone(CallWhileBusy([&] {
                          return dispatch_->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                                   DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, raw, exception.put(),
                                                   &argument_error);
                        }),
                        dispatch_.get(), &exception);
    IUnknown* unknown = V_VT(raw) == VT_UNKNOWN ? V_UNKNOWN(raw) : V_VT(raw) == VT_DISPATCH ? V_DISPATCH(raw) : nullptr;
    if (!unknown) Fail(errors::kTypeMismatch, "the collection gave no enumerator");
    ComPtr<IEnumVARIANT> elements;
    ThrowIfFailedOrGone(QueryWhileBusy([&] { return unknown->QueryInterface(IID_IEnumVARIANT, elements.put_void()); },
                                       [&] { return Probe(dispatch_.get()); }),
                        dispatch_.get());
    source = std::make_unique<ComElementSource>(std::move(elements), ComPtr<IDispatch>::Retain(dispatch_.get()));
  });
  return source;
}

Object ComDispatch::As(const Role& role) {
  const IID iid = GuidFromString(role.iid);
  Object object;
  OnCallThread([&] {
    ComPtr<IDispatch> typed;
    const HRESULT result = QueryWhileBusy([&] { return dispatch_->QueryInterface(iid, typed.put_void()); },
                                          [&] { return Probe(dispatch_.get()); });
    if (result == E_NOINTERFACE) return;
    ThrowIfFailedOrGone(result, dispatch_.get());
    object = Object{std::make_shared<ComDispatch>(std::move(typed))};
  });
  return object;
}

Object AttachRunningObject(std::string_view prog_id) {
  CLSID clsid;
  ThrowIfFailed(CLSIDFromProgID(WideFromUtf8(prog_id).c_str(), &clsid));
  return AttachRunningObject(clsid);
}

Object AttachRunningObject(const CLSID& clsid) {
  Object object;
  OnCallThread([&] { object = AttachRunningObjectHere(clsid); });
  return object;
}

Object AttachRunningObjectHere(const CLSID& clsid) {
  ComPtr<IUnknown> running;
  ThrowIfFailed(CallWhileBusy([&] { return GetActiveObject(clsid, nullptr, running.put()); }));
  ComPtr<IDispatch> dispatch;
  ThrowIfFailed(QueryWhileBusy([&] { return running->QueryInterface(IID_IDispatch, dispatch.put_void()); },
                               [&] {
                                 ComPtr<IUnknown> again;
                                 return GetActiveObject(clsid, nullptr, again.put());
                               }));
  return Object{std::make_shared<ComDispatch>(std::move(dispatch))};
}

GUID GuidFromString(std::string_view text) {
  GUID guid;
  ThrowIfFailed(IIDFromString(WideFromUtf8(text).c_str(), &guid));
  return guid;
}

}  // namespace titleblock
