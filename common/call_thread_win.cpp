#include "common/call_thread_win.h"

#include "common/answer_wait.h"
#include "common/automation.h"
#include "common/com_failure_win.h"

namespace titleblock {

namespace {

CallThread* started = nullptr;

// While the program waits for a call: what its windows need (paints, sent
// and posted messages, timers), not the user's input, which waits for the
// program as it did in COM's own wait.
constexpr DWORD kServed = QS_PAINT | QS_SENDMESSAGE | QS_POSTMESSAGE | QS_TIMER;

void ServeWindows() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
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
  if (!ready_ || !done_) LastError().Throw("the call thread's events cannot be made");
  thread_.reset(CreateThread(nullptr, 0, Main, this, 0, &thread_id_));
  if (!thread_) LastError().Throw("the call thread cannot be started");
  started = this;
}

CallThread::~CallThread() {
  started = nullptr;
  if (in_lost_call_ && !StillInLostCall()) in_lost_call_ = false;
  if (in_lost_call_) return;  // ends with the process
  ending_ = true;
  SetEvent(ready_.get());
  WaitForSingleObject(thread_.get(), INFINITE);
}

DWORD WINAPI CallThread::Main(void* self) noexcept {
  static_cast<CallThread*>(self)->Serve();
  return 0;
}

// An apartment of its own, with the message filter, served between calls as
// a single-threaded apartment must be.
void CallThread::Serve() noexcept {
  ComInitialization com;
  MessageFilterRegistration retry_while_busy{&filter_};
  for (;;) {
    const HANDLE ready = ready_.get();
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &ready, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      continue;
    }
    if (woken != WAIT_OBJECT_0 || ending_) return;
    try {
      if (FAILED(com.result())) ThrowIfFailed(com.result());
      (*call_)();
    } catch (...) {
      thrown_ = std::current_exception();
    }
    SetEvent(done_.get());
  }
}

bool CallThread::StillInLostCall() { return WaitForSingleObject(done_.get(), 0) != WAIT_OBJECT_0; }

bool CallThread::Run(const std::function<void()>& call, std::exception_ptr& thrown) {
  if (in_lost_call_ && StillInLostCall()) return false;
  in_lost_call_ = false;
  given_up_ = false;
  call_ = &call;
  thrown_ = nullptr;
  SetEvent(ready_.get());
  const HANDLE done = done_.get();
  const bool answered = AnsweredWithinWait(GetTickCount, [&](std::uint32_t ms) {
    const DWORD woken = MsgWaitForMultipleObjectsEx(1, &done, ms, kServed, 0);
    if (woken == WAIT_OBJECT_0) return true;
    if (woken == WAIT_OBJECT_0 + 1) ServeWindows();
    return false;
  });
  if (!answered) {
    given_up_ = true;
    in_lost_call_ = true;
    return false;
  }
  thrown = std::exchange(thrown_, nullptr);
  return true;
}

void OnCallThread(const std::function<void()>& call) {
  if (!started || GetCurrentThreadId() == started->thread_id_) return call();
  std::exception_ptr thrown;
  if (!started->Run(call, thrown)) ThrowNoAnswer();
  if (thrown) std::rethrow_exception(thrown);
}

void ReleaseOnCallThread(const std::function<void()>& release) noexcept {
  try {
    OnCallThread(release);
  } catch (...) {
    // Left to the process's end: the application did not answer.
  }
}

bool CallGivenUp() { return started && GetCurrentThreadId() == started->thread_id_ && started->given_up_; }

}  // namespace titleblock
