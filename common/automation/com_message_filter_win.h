// A CAD application that is busy (a dialog open, a long command running)
// turns incoming calls away. The programs then wait and call again, with a
// growing pause, for up to a minute; only then does the call fail as any other.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <optional>

#include "common/automation/com_failure_win.h"

namespace titleblock {

// The pause before the next attempt at a call rejected `waited_ms` after it
// was first made; nothing once a minute has passed.
std::optional<DWORD> RetryDelay(DWORD waited_ms);

// The message filter of the thread that makes the programs' calls into the
// CAD application (CallThread): COM asks it what to do with a call that the
// server turned away.
class RetryingMessageFilter final : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives as long as its registration
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD /*dwCallType*/, HTASK /*htaskCaller*/, DWORD /*dwTickCount*/,
                                             LPINTERFACEINFO /*lpInterfaceInfo*/) override;
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK /*htaskCallee*/, DWORD waited_ms, DWORD reject_type) override;
  DWORD STDMETHODCALLTYPE MessagePending(HTASK /*htaskCallee*/, DWORD /*dwTickCount*/,
                                         DWORD /*dwPendingType*/) override;

  int retries_asked() const { return retries_asked_; }

 private:
  int retries_asked_ = 0;
};

// `filter` registered for the calling thread, the one before it restored on
// destruction; not a UniqueAny, as undoing it registers a value again rather
// than closing one.
class MessageFilterRegistration {
 public:
  explicit MessageFilterRegistration(IMessageFilter* filter);
  MessageFilterRegistration(const MessageFilterRegistration&) = delete;
  MessageFilterRegistration& operator=(const MessageFilterRegistration&) = delete;
  ~MessageFilterRegistration();

 private:
  IMessageFilter* previous_ = nullptr;
};

// The server turned the call away, busy.
inline bool Rejected(HRESULT result) { return result == RPC_E_CALL_REJECTED || result == RPC_E_SERVERCALL_RETRYLATER; }

// Makes a cross-process call and makes it again while the server rejects it,
// after RetryDelay's pauses. A COM that hands the rejection to the caller
// instead of asking the message filter (wine does) is retried this way too.
// A call still rejected when the wait runs out gives its rejection, which
// becomes a failure of the kind NoAnswer; one the program has given up on
// meanwhile throws that failure (ThrowIfCallGivenUp) and is not made again.
void ThrowIfCallGivenUp();

template <class Call>
HRESULT CallWhileBusy(Call&& call) {
  const DWORD first_attempt = GetTickCount();
  for (;;) {
    const HRESULT result = call();
    ThrowIfCallGivenUp();
    if (!Rejected(result)) return result;
    const std::optional<DWORD> delay = RetryDelay(GetTickCount() - first_attempt);
    if (!delay) return result;
    Sleep(*delay);
    ThrowIfCallGivenUp();
  }
}

// Takes an object as another interface across processes, waiting a busy
// server out as CallWhileBusy does. Wine answers a QueryInterface that the
// server turned away with E_NOINTERFACE, the answer of an object that lacks
// the interface, by which the programs tell a document that is not a
// drawing. So on E_NOINTERFACE `probe`, another call into the same
// application, asks whether it answers at all: turned away too, the
// application is busy and the question waits; answered, the question is put
// once more (it may have been turned away just before the application was
// free again) and that answer stands.
template <class Query, class Probe>
HRESULT QueryWhileBusy(Query&& query, Probe&& probe) {
  return CallWhileBusy([&]() -> HRESULT {
    const HRESULT result = query();
    if (result != E_NOINTERFACE) return result;
    if (Rejected(probe())) return RPC_E_CALL_REJECTED;
    return query();
  });
}

}  // namespace titleblock
