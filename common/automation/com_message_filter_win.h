// A CAD application that is busy (a dialog open, a long command running)
// turns incoming calls away. The programs then wait and call again, with a
// growing pause, for up to a minute (or what an administrator set); only
// then does the call fail as any other.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <optional>

#include "common/automation/com_failure_win.h"

namespace titleblock {

// The pause before the next attempt at a call rejected `waited_ms` after it
// was first made; nothing once the wait for an answer (`answer_wait_ms`, by
// default AnswerWaitMs()) has passed.
std::optional<DWORD> RetryDelay(DWORD waited_ms, DWORD answer_wait_ms);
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

// On the CallThread, around each attempt at a call into the application
// and each pause between attempts: the program may give up on the call only
// in there (CallDecision). LeaveCallOrThrow throws a failure of the kind
// NoAnswer once it has, so that nothing more of the call is done, nor
// anything that belonged to its caller touched. Elsewhere they do nothing.
void EnterCall();
void LeaveCallOrThrow();
// Whether the program has given up on the call this thread is making; a
// failure caught then must travel on, untouched by its caller's data.
bool CallGivenUp();

template <class Attempt>
HRESULT AttemptCall(Attempt&& attempt) {
  EnterCall();
  const HRESULT result = attempt();
  LeaveCallOrThrow();
  return result;
}

// Makes a cross-process call and makes it again while the server rejects it,
// after RetryDelay's pauses. A COM that hands the rejection to the caller
// instead of asking the message filter (wine does) is retried this way too.
// A call still rejected when the wait runs out gives its rejection, which
// becomes a failure of the kind NoAnswer; one the program has given up on
// meanwhile throws that failure and is not made again.
template <class Call>
HRESULT CallWhileBusy(Call&& call) {
  const DWORD first_attempt = GetTickCount();
  for (;;) {
    const HRESULT result = AttemptCall(call);
    if (!Rejected(result)) return result;
    const std::optional<DWORD> delay = RetryDelay(GetTickCount() - first_attempt);
    if (!delay) return result;
    EnterCall();
    Sleep(*delay);
    LeaveCallOrThrow();
  }
}

// Takes an object as another interface across processes, waiting a busy
// server out as CallWhileBusy does. Wine answers a QueryInterface that the
// server turned away with E_NOINTERFACE, the answer of an object that lacks
// the interface, by which the programs tell a document that is not a
// drawing, and so does it when the application has ended. So on
// E_NOINTERFACE `probe`, another call into the same application, asks
// whether it answers at all: turned away too, the application is busy and
// the question waits; failed, the application is gone and the probe's
// failure is the answer; answered, the question is put once more (it may
// have been turned away just before the application was free again) and
// that answer stands.
template <class Query, class Probe>
HRESULT QueryWhileBusy(Query&& query, Probe&& probe) {
  return CallWhileBusy([&]() -> HRESULT {
    const HRESULT result = query();
    if (result != E_NOINTERFACE) return result;
    const HRESULT answered = probe();
    if (Rejected(answered)) return RPC_E_CALL_REJECTED;
    if (FAILED(answered)) return answered;
    return query();
  });
}

}  // namespace titleblock
