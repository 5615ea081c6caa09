// One move-only owner per Win32 resource the programs hold: kernel, file and
// search handles, file mapping views, window hooks, GDI objects and DCs. An
// alias of UniqueAny for every resource that is one value closed by one
// function, a small class of its own for the few that are not. COM's own
// (COM pointers, BSTRs, VARIANTs, COM for a thread) are beside the COM client
// in common/automation/com_owners_win.h, the stand-in's (registry keys, active objects)
// in cadsim/com_boundary_win.h. `put()` releases the old value first and
// gives the out-parameter an API fills in.
#pragma once

#include <windows.h>

#include <utility>

namespace titleblock {

// One owner of a value that one function closes, in the manner of WIL's
// unique_any: `invalid()` is the value that holds nothing (`Handle{}`, a null
// handle, unless told otherwise).
template <class Handle>
constexpr Handle NoHandle() {
  return Handle{};
}

template <class Handle, auto close, auto invalid = NoHandle<Handle>>
class UniqueAny {
 public:
  UniqueAny() = default;
  explicit UniqueAny(Handle handle) : handle_(handle) {}
  UniqueAny(UniqueAny&& other) noexcept : handle_(other.release()) {}
  UniqueAny& operator=(UniqueAny&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueAny(const UniqueAny&) = delete;
  UniqueAny& operator=(const UniqueAny&) = delete;
  ~UniqueAny() { reset(); }

  Handle get() const { return handle_; }
  Handle* put() {
    reset();
    return &handle_;
  }
  explicit operator bool() const { return handle_ != invalid(); }
  // Hands the value on; the caller closes it.
  Handle release() { return std::exchange(handle_, invalid()); }
  // The calling thread's last error is the same after the close as before,
  // as WIL keeps it: a caller that reads GetLastError after an API call may
  // have closed an earlier handle in between (`CreateMutexW` into a held owner).
  void reset(Handle handle = invalid()) {
    if (*this) {
      const DWORD last_error = GetLastError();
      close(handle_);
      SetLastError(last_error);
    }
    handle_ = handle;
  }

 private:
  Handle handle_ = invalid();
};

inline HANDLE InvalidHandleValue() { return INVALID_HANDLE_VALUE; }

// A kernel object handle: process, thread, event, job; null when none.
using KernelHandle = UniqueAny<HANDLE, CloseHandle>;
// What CreateFileW gives: INVALID_HANDLE_VALUE when none.
using FileHandle = UniqueAny<HANDLE, CloseHandle, InvalidHandleValue>;
// What FindFirstFileW gives: INVALID_HANDLE_VALUE when none.
using FindHandle = UniqueAny<HANDLE, FindClose, InvalidHandleValue>;

// A GDI object of our own: a bitmap, brush or font.
using GdiObject = UniqueAny<HGDIOBJ, DeleteObject>;
// A memory device context, to draw into a bitmap off the screen.
using MemoryDc = UniqueAny<HDC, DeleteDC>;

// A view of a file mapping, unmapped on destruction.
using MappedView = UniqueAny<void*, UnmapViewOfFile>;
// A hook of the calling thread's window events (SetWindowsHookExW).
using WindowsHook = UniqueAny<HHOOK, UnhookWindowsHookEx>;

// The owners of a window's drawing resources below, in the manner of WIL's
// unique_hdc_window, unique_hdc_paint and unique_select_object, throw
// nothing: a window procedure uses them, and a failed call leaves an owner
// that holds nothing.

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
