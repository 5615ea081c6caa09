// A program the driver starts and must see end: a hung one is killed, so that
// a test fails instead of waiting for ever.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "common/base/win_resources_win.h"

namespace titleblock {

namespace e2e {

class ChildProcess {
 public:
  ChildProcess() = default;
  // Throws std::runtime_error when the program cannot be started.
  static ChildProcess Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& folder);
  ChildProcess(ChildProcess&&) = default;
  ChildProcess& operator=(ChildProcess&&) = default;
  ~ChildProcess() { Kill(); }

  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }
  bool running() const;
  // True when the program has ended within `limit`.
  bool WaitForEnd(std::chrono::milliseconds limit) const;
  std::optional<DWORD> exit_code() const;
  // Ends the program at once if it still runs and waits until it is gone.
  void Kill();

 private:
  KernelHandle process_;
  DWORD id_ = 0;
};

}  // namespace e2e

}  // namespace titleblock
