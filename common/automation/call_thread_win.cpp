#include "common/automation/call_thread_win.h"

#include "common/automation/answer_wait.h"
#include "common/automation/automation.h"
#include "common/automation/com_failure_win.h"
#include "common/base/windows_error_win.h"

namespace titleblock {

namespace {

CallThread* started = nullptr;

// While the program waits for a call: what its windows need (paints, sent
// and posted messages, timers), not the user's input, which waits for the
// program as it did in COM's own wait.
constexpr DWORD kServed = QS_PAINT | QS_SENDMESSAGE | QS_POSTMESSAGE | QS_TIMER;

void ServeWindows() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE) != 0) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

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
  if (in_lost_call_ && StillInLostCall()) {
    (void)shared_.release();  // the thread may still come back to it
    return;
  }
  shared_->ending = true;
  SetEvent(shared_->ready.get());
  WaitForSingleObject(thread_.get(), INFINITE);
}

// An apartment of its own, with the message filter, served between calls as
// a single-threaded apartment must be.
// The thread's own flag, which outlives a CallThread left in a lost call.
static thread_local const std::atomic<bool>* given_up_here = nullptr;

DWORD WINAPI CallThread::Main(void* shared_state) noexcept {
  Shared& shared = *static_cast<Shared*>(shared_state);
  given_up_here = &shared.given_up;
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

bool CallThread::StillInLostCall() { return WaitForSingleObject(shared_->done.get(), 0) != WAIT_OBJECT_0; }

bool CallThread::Run(const std::function<void()>& call, std::exception_ptr& thrown) {
  if (in_lost_call_ && StillInLostCall()) return false;
  in_lost_call_ = false;
  shared_->given_up = false;
  shared_->call = &call;
  shared_->thrown = nullptr;
  SetEvent(shared_->ready.get());
  const HANDLE done = shared_->done.get();
  const bool answered = AnsweredWithinWait(GetTickCount, [&](std::uint32_t ms) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &done, ms, kServed, 0);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken == WAIT_OBJECT_0 + 1) ServeWindows();
    return false;
  });
  if (!answered) {
    shared_->given_up = true;
    in_lost_call_ = true;
    return false;
  }
  thrown = std::exchange(shared_->thrown, nullptr);
  return true;
}

void OnCallThread(const std::function<void()>& call) {
  if (!started || GetCurrentThreadId() == started->thread_id_) return call();
  std::exception_ptr thrown;
  if (!started->Run(call, thrown)) ThrowNoAnswer();
  if (thrown) std::rethrow_exception(thrown);
}

bool ReleaseOnCallThread(const std::function<void()>& release) noexcept {
  try {
    OnCallThread(release);
    return true;
  } catch (...) {
    return false;
  }
}

// Read before the call's caller could be gone: its frame, the objects it named.
void ThrowIfCallGivenUp() {
  if (given_up_here && *given_up_here) ThrowNoAnswer();
}

}  // namespace titleblock
