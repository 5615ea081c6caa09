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

#include "common/com_message_filter_win.h"
#include "common/com_resources_win.h"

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
  const RetryingMessageFilter& filter() const { return filter_; }

 private:
  friend void OnCallThread(const std::function<void()>& call);
  friend void ReleaseOnCallThread(const std::function<void()>& release) noexcept;
  friend bool CallGivenUp();

  static DWORD WINAPI Main(void* self) noexcept;
  void Serve() noexcept;
  // Runs `call` there; false when it did not end within the wait.
  bool Run(const std::function<void()>& call, std::exception_ptr& thrown);
  bool StillInLostCall();

  RetryingMessageFilter filter_;
  KernelHandle ready_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};  // a call to make, or the end
  KernelHandle done_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  KernelHandle thread_;
  DWORD thread_id_ = 0;
  const std::function<void()>* call_ = nullptr;
  std::exception_ptr thrown_;
  bool ending_ = false;
  bool in_lost_call_ = false;         // the thread has not come back from a call given up on
  std::atomic<bool> given_up_{false};  // read by the thread: no further attempt at that call
};

// Runs `call` on the program's CallThread, or on this thread when none is
// started (the stand-in, which calls only objects of its own), and throws
// what it threw; throws a Failure of the kind NoAnswer when it got no answer
// within the wait, or the thread is still in such a call.
void OnCallThread(const std::function<void()>& call);

// Runs `release` there too, unless the thread is still in a call given up on
// (the reference is then left to the process's end); never throws.
void ReleaseOnCallThread(const std::function<void()>& release) noexcept;

// On the CallThread: the program has given up on the call being made, which
// is then attempted no more.
bool CallGivenUp();

}  // namespace titleblock
