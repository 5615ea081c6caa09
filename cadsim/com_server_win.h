// The in-memory objects served over COM as the CAD application serves its
// own: each Dispatch behind an IDispatch that invokes its members by number,
// "Item" and "Count" by name, enumerates it through DISPID_NEWENUM and answers
// QueryInterface for exactly the roles its As accepts.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <atomic>
#include <span>
#include <string_view>

#include "common/automation/automation.h"
#include "common/automation/com_owners_win.h"

namespace titleblock {

namespace cadsim {

// Every role an object of the CAD application can be taken as.
std::span<const Role* const> ServedRoles();

class ServerObject : public IDispatch {
 public:
  explicit ServerObject(Object target) : target_(std::move(target)) {}
  ServerObject(const ServerObject&) = delete;
  ServerObject& operator=(const ServerObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* members) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

 protected:
  virtual ~ServerObject() = default;
  // DISPID_UNKNOWN for a name the object does not have.
  virtual DISPID MemberNamed(std::wstring_view name);
  // One call of `member`, with no argument or one; throws a Failure.
  virtual Value Perform(DISPID member, WORD flags, Value* argument, PassBy pass);

 private:
  bool AnswersRole(REFIID iid);

  Object target_;
  std::atomic<ULONG> references_{1};
};

// Member names compare as GetIDsOfNames compares them: ignoring case.
bool SameMemberName(std::wstring_view a, std::wstring_view b);

// Whether an enumeration's batch that fails partway is answered with the
// error and no element, as some servers do, rather than with the elements
// before the failure and the error at the next call. For the whole server.
void AnswerFailedBatchesEmpty(bool empty);

// `object` as an IDispatch of its own.
ComPtr<IDispatch> Serve(Object object);

// What the request being served came for, as the first of the server's own
// methods it reached says: "read" (a member read or called, by number or by
// name), "write", "name" (a name's number), "enumerator" (DISPID_NEWENUM),
// "batch" (IEnumVARIANT::Next, each element's object reference packed
// with it), "conversion" (QueryInterface for a role, which COM asks as
// IRemUnknown::RemQueryInterface), "release" (the RemRelease that ends an
// object) or "other" (COM's own: a RemRelease of one of an object's
// interfaces that leaves it alive, reference counts, the running object
// table); taken back to "other" for the next request.
std::string_view TakeRequestKind();

}  // namespace cadsim

}  // namespace titleblock
