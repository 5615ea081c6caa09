// The thread that makes the programs' calls into the CAD application. COM
// cannot end a call that the application neither answers nor turns away
// (its window thread inside a long command, or hung): Windows ends it only
// when the message filter's MessagePending cancels it, which it asks only as
// messages arrive, and wine, asked the same, records the cancel and waits on
// for the answer. So the calls are made on a thread of their own, and the
// program's thread waits for each a minute at most (AnsweredWithinWait),
// serving its windows meanwhile as COM's own wait would. A call that gets no
// answer in time fails as no answer; the thread stays in it, and every call
// while it does fails so too. The objects the calls give are used and
// released on that thread alone.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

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

 private:
  friend void OnCallThread(const std::function<void()>& call);
  friend bool ReleaseOnCallThread(const std::function<void()>& release) noexcept;
  friend void ThrowIfCallGivenUp();

  // What the thread uses; left to the process's end with a thread still in
  // a lost call, which must not find it gone when the answer comes after all.
  struct Shared {
    RetryingMessageFilter filter;
    KernelHandle ready{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a call to make, or the end
    KernelHandle done{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const std::function<void()>* call = nullptr;
    std::exception_ptr thrown;
    bool ending = false;
    std::atomic<bool> given_up{false};  // read by the thread: nothing more of that call
  };

  static DWORD WINAPI Main(void* shared) noexcept;
  // Runs `call` there; false when it did not end within the wait.
  bool Run(const std::function<void()>& call, std::exception_ptr& thrown);
  bool StillInLostCall();

  std::unique_ptr<Shared> shared_ = std::make_unique<Shared>();
  KernelHandle thread_;
  DWORD thread_id_ = 0;
  bool in_lost_call_ = false;  // the thread has not come back from a call given up on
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

// On the CallThread, after each attempt at a call: once the program has
// given up on the call, throws, so that nothing more of it is done, nor
// anything that belonged to its caller touched.
void ThrowIfCallGivenUp();

}  // namespace titleblock
