// The lock behind "one run at a time": a named mutex in the session's
// namespace that both programs share, and beside it the name of the program
// that holds it, for the message of a second start.
#pragma once

#include <string>
#include <string_view>

#include "common/base/win_resources_win.h"

namespace titleblock {

class OneRun {
 public:
  // Takes the lock for `program_name` unless another run holds it. The lock
  // is held while the object lives; the system lets it go with the process.
  explicit OneRun(std::string_view program_name);

  bool AnotherRunHoldsIt() const { return another_run_; }
  // The program whose run holds the lock, empty when it cannot be told (the
  // other run has only just begun, or the name cannot be read). Whichever
  // run holds it, so it is asked of no object in particular.
  static std::string RunningProgram();

 private:
  KernelHandle mutex_;
  KernelHandle name_;  // the holder's name, in a small shared memory
  MappedView name_view_;
  bool another_run_ = false;
};

}  // namespace titleblock
