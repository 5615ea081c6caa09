#include "common/platform_win.h"

#include "common/codepage_win.h"
#include "common/com_dispatch_win.h"

namespace titleblock {

WinPlatform::WinPlatform(std::string_view program_name, std::string_view progress_caption)
    : program_name_(WideFromUtf8(program_name)), progress_caption_(WideFromUtf8(progress_caption)) {}

Object WinPlatform::AttachRunning(std::string_view prog_id) { return AttachRunningObject(prog_id); }

void WinPlatform::ShowMessage(const std::string& text) {
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), program_name_.c_str(), MB_OK);
}

ProgressWindow& WinPlatform::OpenProgressWindow() {
  if (!progress_window_) progress_window_ = std::make_unique<FrmProgress>(progress_caption_);
  return *progress_window_;
}

void WinPlatform::RemoveProgressWindow() { progress_window_.reset(); }

FileSystem& WinPlatform::Files() { return LocalFileSystem(); }

void WinPlatform::WaitWhileProgressWindowShown() {
  if (progress_window_) progress_window_->RunUntilClosed();
}

}  // namespace titleblock
