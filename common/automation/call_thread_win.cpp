#include "common/automation/call_thread_win.h"

#include <algorithm>

#include "common/automation/answer_wait.h"
#include "common/automation/answer_wait_policy_win.h"
#include "common/automation/automation.h"
#include "common/automation/com_failure_win.h"
#include "common/base/windows_error_win.h"

namespace titleblock {

namespace {

CallThread* started = nullptr;

// Windows takes a window for hung when its thread has not looked at its
// queue for 5 s (IsHungAppWindow): the wait looks at least this often.
constexpr DWORD kLookAtQueueEveryMs = 1000;

[[noreturn]] void ThrowNoAnswer() {
  throw AutomationFailure(hresults::kCallCanceled, "no answer from the CAD application within the wait");
}

}  // namespace

CallThread::CallThread() {
  if (!shared_->ready || !shared_->done) LastError().Throw("the call thread's events cannot be made");
  thread_.reset(CreateThread(nullptr, 0, Main, shared_.get(), 0, &thread_id_));
  if (!thread_) LastError().Throw("the call thread cannot be started");
  started = this;
}

CallThread::~CallThread() {
  started = nullptr;
  if (InLostCall()) {
    (void)shared_.release();  // the thread may still come back to it
    return;
  }
  shared_->ending = true;
  SetEvent(shared_->ready.get());
  WaitForSingleObject(thread_.get(), INFINITE);
}

bool CallThread::InLostCall() const { return in_lost_call_ && StillInLostCall(); }

void CallThread::PostQuitSeenDuringCalls() const {
  if (quit_code_) PostQuitMessage(*quit_code_);
}

// The thread's own decision, which outlives a CallThread left in a lost call.
static thread_local CallDecision* decision_here = nullptr;

// An apartment of its own, with the message filter, served between calls as
// a single-threaded apartment must be.
DWORD WINAPI CallThread::Main(void* shared_state) noexcept {
  Shared& shared = *static_cast<Shared*>(shared_state);
  decision_here = &shared.decision;
  ComInitialization com;
  MessageFilterRegistration retry_while_busy{&shared.filter};
  for (;;) {
    const HANDLE ready = shared.ready.get();
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &ready, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) DispatchMessageW(&message);
      continue;
    }
    if (woken != WAIT_OBJECT_0 || shared.ending) return 0;
    try {
      if (FAILED(com.result())) ThrowIfFailed(com.result());
      (*shared.call)();
    } catch (...) {
      shared.thrown = std::current_exception();
    }
    SetEvent(shared.done.get());
  }
}

bool CallThread::StillInLostCall() const { return WaitForSingleObject(shared_->done.get(), 0) != WAIT_OBJECT_0; }

bool CallThread::Run(const std::function<void()>& call, std::exception_ptr& thrown) {
  if (InLostCall()) return false;
  in_lost_call_ = false;
  shared_->decision.Begin();
  shared_->call = &call;
  shared_->thrown = nullptr;
  SetEvent(shared_->ready.get());
  if (!WaitForAnswer()) {
    in_lost_call_ = true;
    return false;
  }
  thrown = std::exchange(shared_->thrown, nullptr);
  return true;
}

// Every message is handled while the program waits, the user's input too:
// a click on the progress window's close box, Alt+F4 and the taskbar's
// "Fenster schließen" reach the window (and end the run at its next record),
// and a key typed into it goes there rather than to the message box that
// follows. After a WM_QUIT only the answer is waited for: the quit stays
// noted (PostQuitSeenDuringCalls), and the wait does not wake for it again
// and again.
bool CallThread::WaitForAnswer() {
  const HANDLE done = shared_->done.get();
  const auto wait = [&](std::uint32_t ms) {
    const DWORD slice = std::min<DWORD>(ms, kLookAtQueueEveryMs);
    if (quit_code_) return WaitForSingleObject(done, slice) == WAIT_OBJECT_0;
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &done, slice, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0) return true;
    ServeWindows();
    return false;
  };
  if (AnsweredWithinWait(AnswerWaitMs(), GetTickCount, wait)) return true;
  // The call thread may be between two attempts, at work with its caller's
  // data: the program gives up only once it is back inside an attempt.
  while (!shared_->decision.GiveUp())
    if (WaitForSingleObject(done, 10) == WAIT_OBJECT_0) return true;
  return false;
}

// Also when no message is there: a look at the queue is what Windows counts.
void CallThread::ServeWindows() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) {
      quit_code_ = static_cast<int>(message.wParam);
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void OnCallThread(const std::function<void()>& call) {
  if (!started || GetCurrentThreadId() == started->thread_id_) return call();
  std::exception_ptr thrown;
  if (!started->Run(call, thrown)) ThrowNoAnswer();
  if (thrown) std::rethrow_exception(thrown);
}

// A release calls the application too, and may get no answer like any call.
bool ReleaseOnCallThread(const std::function<void()>& release) noexcept {
  try {
    OnCallThread([&] {
      EnterCall();
      release();
      LeaveCallOrThrow();
    });
    return true;
  } catch (...) {
    return false;
  }
}

void EnterCall() {
  if (decision_here) decision_here->EnterCall();
}

void LeaveCallOrThrow() {
  if (decision_here && !decision_here->LeaveCall()) ThrowNoAnswer();
}

bool CallGivenUp() { return decision_here != nullptr && decision_here->GivenUp(); }

}  // namespace titleblock
