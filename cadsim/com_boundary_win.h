// The server's side of the border between HRESULTs and Failures, and the
// resources only a server holds.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <exception>
#include <new>
#include <utility>

#include "common/automation/com_value_win.h"
#include "common/base/error_state.h"
#include "common/base/win_resources_win.h"

namespace titleblock {

// The HRESULT a server reports for `failure`, filling `exception` when the
// caller gave one. Our own small error numbers travel as FACILITY_CONTROL
// codes, which ThrowIfFailed turns back into the small numbers.
HRESULT HResultFromFailure(const Failure& failure, EXCEPINFO* exception);

// Runs a COM method's body and gives its result; nothing thrown gets out.
template <class Body>
HRESULT ReportFailures(EXCEPINFO* exception, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const Failure& failure) {
    return HResultFromFailure(failure, exception);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

// Stores `value` where a by-reference argument points, in that argument's
// kind, releasing what was there.
void AssignThroughReference(VARIANT& reference, const Value& value, DispatchBridge& objects);

void RevokeActiveObjectOf(DWORD registration);
// An object in the Running Object Table under a class identifier; 0 when none.
using ActiveObjectRegistration = UniqueAny<DWORD, RevokeActiveObjectOf>;
// Throws a Failure when the table refuses it.
ActiveObjectRegistration RegisterActiveObjectOf(IUnknown* object, const CLSID& clsid);

using RegistryKey = UniqueAny<HKEY, RegCloseKey>;

}  // namespace titleblock
