// Giving up on a call as one decision between two threads: the program's
// thread, which waits for the call, and the call thread, which makes it. The
// program may give up only while the call thread is inside an attempt at the
// call (or pausing between attempts), where nothing of the caller's is
// touched; the call thread goes on with its caller's work after an attempt
// only if the program has not given up by then. Both sides change one state
// word by a compare-exchange, so that exactly one of them wins.
#pragma once

#include <atomic>

namespace titleblock {

class CallDecision {
 public:
  // The program's thread, before it hands over a call: the call thread is at
  // work on its caller's behalf.
  void Begin() { state_.store(kWorking); }
  // The call thread: an attempt at the call into the application begins.
  void EnterCall() {
    int working = kWorking;
    state_.compare_exchange_strong(working, kInCall);
  }
  // The call thread, after the attempt: false when the program gave up on
  // the call meanwhile; then nothing more of it may be done.
  bool LeaveCall() {
    int in_call = kInCall;
    return state_.compare_exchange_strong(in_call, kWorking) || in_call == kWorking;
  }
  // The program's thread, once the wait is over: true when it gave up; false
  // while the call thread works between attempts, to be asked again shortly.
  bool GiveUp() {
    int in_call = kInCall;
    return state_.compare_exchange_strong(in_call, kGivenUp) || in_call == kGivenUp;
  }
  bool GivenUp() const { return state_.load() == kGivenUp; }

 private:
  enum : int { kWorking, kInCall, kGivenUp };
  std::atomic<int> state_{kWorking};
};

}  // namespace titleblock
