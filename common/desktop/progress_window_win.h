// frmProgress on Windows: a top-level window with Label1, lblTxtBox,
// ProgressBar1 and lblPro, laid out in twips and scaled to the DPI of the
// screen it is on, laid out anew when it moves to a screen of another DPI.
// One object per window; the run changes the screen only through Repaint,
// which draws the whole client area into a bitmap and puts it on the screen
// in one blit.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/base/win_resources_win.h"
#include "common/run/platform.h"

namespace titleblock {

class FrmProgress final : public ProgressWindow {
 public:
  // Created hidden, centred on the monitor of `placed_by` (the window that
  // had the foreground when the program started; may be nullptr); a missing
  // icon resource leaves the window without an icon.
  explicit FrmProgress(const std::wstring& caption, HWND placed_by = nullptr);
  ~FrmProgress() override;
  FrmProgress(const FrmProgress&) = delete;
  FrmProgress& operator=(const FrmProgress&) = delete;

  // The bar refuses a minimum above its maximum, a maximum below its minimum
  // and a value outside the two, keeping its previous setting. A range of one
  // step (minimum equal to maximum) is a run of one record.
  void SetBarMinimum(float minimum) override;
  void SetBarMaximum(float maximum) override;
  void SetBarValue(float value) override;
  void SetTxtBoxCaption(const std::string& text) override;
  void SetProCaption(const std::string& text) override;
  void Repaint() override;
  void Show() override;
  void Hide() override;
  bool ClosedByUser() const override { return closed_by_user_; }

  // Shown normally whatever the start's show state (a shortcut set to
  // "minimiert" does not hide it).
  // Handles the window's messages until the user closes it; returns at once
  // when the window is hidden or gone.
  void RunUntilClosed();

  // The window, or nullptr once it is closed.
  HWND Handle() const { return window_; }

 private:
  // Nothing the window procedure calls throws: an exception must not cross
  // the window system.
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  bool OnCreate() noexcept;
  void OnPaint() noexcept;
  void OnDpiChanged(int dpi, const RECT& suggested) noexcept;
  void OnClose() noexcept;
  void OnNcDestroy() noexcept;

  bool LayOut(int dpi, const RECT* frame) noexcept;
  void DrawClientArea(HDC target) noexcept;

  HWND Live() const;
  HWND Control(int id) const;
  void SetCaption(int id, const std::string& text);
  void SetRange(float minimum, float maximum);

  HWND window_ = nullptr;
  HWND controls_[4] = {};  // in the order of the layout table
  // The client area off the screen, and one control's piece of it.
  OffscreenBitmap frame_, piece_;
  // The labels' font, the system's message font at the window's DPI, made
  // anew when the DPI changes.
  GdiObject font_;
  int dpi_ = 96;
  // lblTxtBox's and lblPro's texts as last set: setting a label's text is a
  // request to wine's server, and the percentage stays for many records.
  std::wstring captions_[2];
  // MSComctlLib's bar keeps its range as reals; the common-controls bar
  // below it takes whole numbers.
  float bar_minimum_ = 0, bar_maximum_ = 100;
  bool closed_by_user_ = false;
};

}  // namespace titleblock
