// The border between HRESULTs and the programs' Failures, both ways: a client
// turns a failed HRESULT into a Failure, a server turns a Failure back into an
// HRESULT with its EXCEPINFO.
#pragma once

#include <windows.h>

#include <exception>
#include <new>
#include <utility>

#include "common/com_resources_win.h"
#include "common/error_state.h"

// Throws a Failure for a failed `result`: its number is the HRESULT (for
// DISP_E_EXCEPTION the one in `exception`), its description the text the
// callee gave, or else the system's text for the number.
void ThrowIfFailed(HRESULT result, ExcepInfo* exception = nullptr);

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
