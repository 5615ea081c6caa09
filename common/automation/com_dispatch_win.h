// The COM backend of the automation objects: a Dispatch over an IDispatch
// pointer of the running CAD application.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "common/automation/automation.h"
#include "common/automation/com_owners_win.h"

namespace titleblock {

// Every call, and the release, is made on the program's CallThread
// (OnCallThread), where the object was made; the release waits there for
// the next call.
class ComDispatch final : public Dispatch {
 public:
  explicit ComDispatch(ComPtr<IDispatch> dispatch);
  ~ComDispatch() override;
  ComDispatch(const ComDispatch&) = delete;
  ComDispatch& operator=(const ComDispatch&) = delete;

  Value Get(MemberId member) override;
  Reads GetEach(std::span<const MemberId> members) override;
  Value Get(MemberId member, Value& argument, PassBy pass) override;
  void Put(MemberId member, Value& value, PassBy pass) override;
  Value Call(std::string_view name) override;
  Value Call(std::string_view name, Value& argument, PassBy pass) override;
  std::unique_ptr<ElementSource> Enumerate() override;
  // QueryInterface for the role's interface identifier; an object that does
  // not have that interface gives "Nothing".
  Object As(const Role& role) override;

  IDispatch* get() const { return dispatch_.get(); }

 private:
  Value Invoke(DISPID member, WORD flags, Value* argument = nullptr, PassBy pass = PassBy::Value);
  Value InvokeHere(DISPID member, WORD flags, Value* argument, PassBy pass);
  DISPID MemberNamed(std::string_view name);

  ComPtr<IDispatch> dispatch_;
  // A name keeps its number for the object's lifetime, so each is asked for
  // once: the import calls "Item" of one collection for every record on a sheet.
  // Filled on the call thread while the program's thread waits for it.
  std::map<std::string, DISPID, std::less<>> numbers_of_names_;
};

// The object registered as running under `prog_id`, or under `clsid`; never
// starts one. A busy application is waited out as by every call.
Object AttachRunningObject(std::string_view prog_id);
Object AttachRunningObject(const CLSID& clsid);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as a GUID.
GUID GuidFromString(std::string_view text);

}  // namespace titleblock
