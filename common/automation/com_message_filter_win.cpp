#include "common/automation/com_message_filter_win.h"

#include <algorithm>

#include "common/automation/answer_wait_policy_win.h"

namespace titleblock {

namespace {
constexpr DWORD kFirstDelayMs = 100;  // COM's smallest pause: below it, it calls again at once
constexpr DWORD kLongestDelayMs = 2000;
constexpr DWORD kCancel = static_cast<DWORD>(-1);
}  // namespace

// Half the time waited so far: quick answers for a short dialog, few calls
// into an application busy for long.
std::optional<DWORD> RetryDelay(DWORD waited_ms, DWORD answer_wait_ms) {
  if (waited_ms >= answer_wait_ms) return std::nullopt;
  return std::clamp<DWORD>(waited_ms / 2, kFirstDelayMs, kLongestDelayMs);
}

std::optional<DWORD> RetryDelay(DWORD waited_ms) { return RetryDelay(waited_ms, AnswerWaitMs()); }

HRESULT RetryingMessageFilter::QueryInterface(REFIID iid, void** object) {
  if (iid != IID_IUnknown && iid != IID_IMessageFilter) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IMessageFilter*>(this);
  return S_OK;
}

DWORD RetryingMessageFilter::HandleInComingCall(DWORD /*dwCallType*/, HTASK /*htaskCaller*/, DWORD /*dwTickCount*/,
                                                LPINTERFACEINFO /*lpInterfaceInfo*/) {
  return SERVERCALL_ISHANDLED;
}

// Both kinds of rejection are waited out: a busy desktop application may
// answer either, and CallWhileBusy treats the HRESULT they leave alike.
DWORD RetryingMessageFilter::RetryRejectedCall(HTASK /*htaskCallee*/, DWORD waited_ms, DWORD /*dwRejectType*/) {
  ++retries_asked_;
  return RetryDelay(waited_ms).value_or(kCancel);
}

DWORD RetryingMessageFilter::MessagePending(HTASK /*htaskCallee*/, DWORD /*dwTickCount*/, DWORD /*dwPendingType*/) {
  return PENDINGMSG_WAITDEFPROCESS;
}

MessageFilterRegistration::MessageFilterRegistration(IMessageFilter* filter) {
  CoRegisterMessageFilter(filter, &previous_);
}

MessageFilterRegistration::~MessageFilterRegistration() {
  IMessageFilter* ours = nullptr;
  CoRegisterMessageFilter(previous_, &ours);
  if (ours) ours->Release();
  if (previous_) previous_->Release();
}

}  // namespace titleblock
