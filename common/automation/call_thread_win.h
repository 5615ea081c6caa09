// The thread that makes the programs' calls into the CAD application. COM
// cannot end a call that the application neither answers nor turns away
// (its window thread inside a long command, or hung): Windows ends it only
// when the message filter's MessagePending cancels it, which it asks only as
// messages arrive, and wine, asked the same, records the cancel and waits on
// for the answer. So the calls are made on a thread of their own, and the
// program's thread waits for each a minute at most, or as long as an
// administrator's policy says (AnswerWaitMs), serving its windows meanwhile
// so that Windows never takes them for hung. A call that gets no
// answer in time fails as no answer; the thread stays in it, and every call
// while it does fails so too. The objects the calls give are used and
// released on that thread alone.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "common/automation/call_decision.h"
#include "common/automation/com_message_filter_win.h"
#include "common/base/win_resources_win.h"

namespace titleblock {

class CallThread {
 public:
  // Started for the calling program until destroyed; one at a time.
  CallThread();
  CallThread(const CallThread&) = delete;
  CallThread& operator=(const CallThread&) = delete;
  // Leaves a thread still in a call that got no answer to the process's end.
  ~CallThread();

  // The thread's message filter, which waits out a busy application.
  const RetryingMessageFilter& filter() const { return shared_->filter; }

  // Whether the thread is still inside a call that got no answer: the
  // process must then end without waiting for it (EndProcess).
  bool InLostCall() const;
  // A WM_QUIT that came during a wait for a call ended serving the windows
  // there; posted again once the run is over, for the program's last loop.
  void PostQuitSeenDuringCalls() const;

 private:
  friend void OnCallThread(const std::function<void()>& call);
  friend bool ReleaseOnCallThread(const std::function<void()>& release) noexcept;

  // What the thread uses; left to the process's end with a thread still in
  // a lost call, which must not find it gone when the answer comes after all.
  struct Shared {
    RetryingMessageFilter filter;
    KernelHandle ready{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a call to make, or the end
    KernelHandle done{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const std::function<void()>* call = nullptr;
    std::exception_ptr thrown;
    bool ending = false;
    CallDecision decision;  // whether the program gave up on the call
  };

  static DWORD WINAPI Main(void* shared) noexcept;
  // Runs `call` there; false when it did not end within the wait.
  bool Run(const std::function<void()>& call, std::exception_ptr& thrown);
  bool WaitForAnswer();
  void ServeWindows();
  bool StillInLostCall() const;

  std::unique_ptr<Shared> shared_ = std::make_unique<Shared>();
  KernelHandle thread_;
  DWORD thread_id_ = 0;
  bool in_lost_call_ = false;  // the thread has not come back from a call given up on
  std::optional<int> quit_code_;
};

// Runs `call` on the program's CallThread, or on this thread when none is
// started (the stand-in, which calls only objects of its own), and throws
// what it threw; throws a Failure of the kind NoAnswer when it got no answer
// within the wait, or the thread is still in such a call.
void OnCallThread(const std::function<void()>& call);

// Runs `release` there too, unless the thread is still in a call given up on;
// gives false then, and the caller leaves the references to the process's
// end: released on its own thread, a proxy would call the application,
// which does not answer. Never throws.
bool ReleaseOnCallThread(const std::function<void()>& release) noexcept;

}  // namespace titleblock
