// The owners of a window's drawing resources, beside GdiObject and MemoryDc
// (common/com_resources_win.h), in the manner of WIL's unique_hdc_window,
// unique_hdc_paint and unique_select_object. None of them throws: a window
// procedure uses them, and a failed call leaves an owner that holds nothing.
#pragma once

#include <windows.h>

#include <utility>

#include "common/com_resources_win.h"

namespace titleblock {

// A window's DC (or the screen's, for no window) from GetDC, given back with
// ReleaseDC; for the scope that draws.
class WindowDc {
 public:
  explicit WindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The DC of a WM_PAINT, from BeginPaint, ended with EndPaint.
class PaintDc {
 public:
  explicit PaintDc(HWND window) noexcept : window_(window), dc_(BeginPaint(window, &paint_)) {}
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  ~PaintDc() {
    if (dc_) EndPaint(window_, &paint_);
  }
  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// An object selected into a DC; the object it replaced is selected back when
// the owner goes, so that the DC never holds an object deleted before it.
class SelectedObject {
 public:
  SelectedObject() = default;
  SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(SelectObject(dc, object)) {}
  SelectedObject(SelectedObject&& other) noexcept
      : dc_(std::exchange(other.dc_, nullptr)), previous_(std::exchange(other.previous_, nullptr)) {}
  SelectedObject& operator=(SelectedObject&& other) noexcept {
    reset();
    dc_ = std::exchange(other.dc_, nullptr);
    previous_ = std::exchange(other.previous_, nullptr);
    return *this;
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() { reset(); }
  explicit operator bool() const { return previous_ != nullptr && previous_ != HGDI_ERROR; }
  void reset() noexcept {
    if (*this) SelectObject(dc_, previous_);
    dc_ = nullptr;
    previous_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A bitmap of the given size in a memory DC of its own, to draw into off the
// screen. It is taken out of the DC, and the DC deleted, before the bitmap
// goes: the destructor and `reset` undo the three in that order.
class OffscreenBitmap {
 public:
  OffscreenBitmap() = default;
  OffscreenBitmap(HDC compatible_with, int width, int height) noexcept
      : bitmap_(CreateCompatibleBitmap(compatible_with, width, height)), dc_(CreateCompatibleDC(compatible_with)) {
    if (bitmap_ && dc_) selection_ = SelectedObject{dc_.get(), bitmap_.get()};
  }
  OffscreenBitmap(OffscreenBitmap&& other) noexcept { *this = std::move(other); }
  OffscreenBitmap& operator=(OffscreenBitmap&& other) noexcept {
    reset();
    bitmap_ = std::move(other.bitmap_);
    dc_ = std::move(other.dc_);
    selection_ = std::move(other.selection_);
    return *this;
  }
  OffscreenBitmap(const OffscreenBitmap&) = delete;
  OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;
  ~OffscreenBitmap() { reset(); }

  // The DC to draw into, or nullptr when the bitmap could not be made.
  HDC dc() const { return selection_ ? dc_.get() : nullptr; }
  explicit operator bool() const { return static_cast<bool>(selection_); }
  void reset() noexcept {
    selection_.reset();
    dc_.reset();
    bitmap_.reset();
  }

 private:
  GdiObject bitmap_;
  MemoryDc dc_;
  SelectedObject selection_;
};

}  // namespace titleblock
