#include "common/desktop/platform_win.h"

#include "common/automation/com_dispatch_win.h"
#include "common/base/utf16_win.h"

namespace titleblock {

WinPlatform::WinPlatform(std::string_view program_name, std::string_view progress_caption)
    : program_name_(WideFromUtf8(program_name)),
      progress_caption_(WideFromUtf8(progress_caption)),
      foreground_at_start_(GetForegroundWindow()) {}

Object WinPlatform::AttachRunning(std::string_view prog_id) { return AttachRunningObject(prog_id); }

namespace {

// Makes the message box about to be activated on this thread topmost, as
// MB_TOPMOST asks; wine's message boxes leave the flag out.
LRESULT CALLBACK BoxTopmost(int code, WPARAM wparam, LPARAM lparam) noexcept {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wparam);
    wchar_t class_name[16] = {};
    if (GetClassNameW(window, class_name, 16) != 0 && std::wstring_view{class_name} == L"#32770" &&
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0)
      SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

// In front of every other window, Solid Edge's included, whether or not the
// progress window is open: topmost, and asking for the foreground, which
// Windows grants only to a process that may take it (else it flashes the
// taskbar button; the box stays topmost all the same). Task-modal, without
// an owner: the progress window, when open, waits disabled until OK, and a
// minimised or hidden one cannot take the box out of sight.
// Keyboard and mouse input still queued when a box is about to open was
// typed or clicked before it, into the progress window during a call:
// an Enter or an Escape among it would close the box unseen. It is removed
// first, so that a box is answered by a person who has seen it.
void WinPlatform::ShowMessage(const std::string& text) {
  MSG typed_before;
  while (PeekMessageW(&typed_before, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT) != 0) {
    if (typed_before.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(typed_before.wParam));
      break;
    }
  }
  const WindowsHook topmost{SetWindowsHookExW(WH_CBT, BoxTopmost, nullptr, GetCurrentThreadId())};
  MessageBoxW(nullptr, WideFromUtf8(text).c_str(), program_name_.c_str(),
              MB_OK | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
}

ProgressWindow& WinPlatform::OpenProgressWindow() {
  if (!progress_window_) progress_window_ = std::make_unique<FrmProgress>(progress_caption_, foreground_at_start_);
  return *progress_window_;
}

void WinPlatform::RemoveProgressWindow() { progress_window_.reset(); }

FileSystem& WinPlatform::Files() { return LocalFileSystem(); }

void WinPlatform::WaitWhileProgressWindowShown() {
  if (progress_window_) progress_window_->RunUntilClosed();
}

}  // namespace titleblock
