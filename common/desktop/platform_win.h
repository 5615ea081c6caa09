// The machine's own services on Windows: the running CAD application over
// COM, message boxes, frmProgress and the local file system.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/desktop/progress_window_win.h"
#include "common/run/platform.h"

namespace titleblock {

class WinPlatform final : public Platform {
 public:
  // `program_name` titles the message boxes, `progress_caption` the
  // progress window (both UTF-8).
  WinPlatform(std::string_view program_name, std::string_view progress_caption);

  Object AttachRunning(std::string_view prog_id) override;
  void ShowMessage(const std::string& text) override;
  ProgressWindow& OpenProgressWindow() override;
  void RemoveProgressWindow() override;
  FileSystem& Files() override;

  // A run may end with its progress window still on screen; the program
  // then lives on until the user closes it.
  void WaitWhileProgressWindowShown();

 private:
  std::wstring program_name_;
  std::wstring progress_caption_;
  HWND foreground_at_start_;  // the progress window opens on its monitor
  std::unique_ptr<FrmProgress> progress_window_;
};

}  // namespace titleblock
