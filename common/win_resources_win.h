// One move-only owner per Win32 and COM resource the programs hold: kernel,
// file and search handles, file mapping views, window hooks, GDI objects and
// DCs, COM pointers, BSTRs, VARIANTs and COM itself for a thread. An alias of
// UniqueAny for every resource that is one value closed by one function, a
// small class of its own for the few that are not. The stand-in's own
// (registry keys, active objects) are in cadsim/com_boundary_win.h. `put()`
// releases the old value first and gives the out-parameter an API fills in.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <string_view>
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

// Not a UniqueAny: a COM pointer is also taken with a reference of its own
// (Retain), and its close is a member call.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already holds.
  static ComPtr Adopt(T* pointer) {
    ComPtr owner;
    owner.pointer_ = pointer;
    return owner;
  }
  // Takes a reference of its own.
  static ComPtr Retain(T* pointer) {
    if (pointer) pointer->AddRef();
    return Adopt(pointer);
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    reset(std::exchange(other.pointer_, nullptr));
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  T** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  T* release() { return std::exchange(pointer_, nullptr); }
  void reset(T* pointer = nullptr) {
    if (pointer_) pointer_->Release();
    pointer_ = pointer;
  }

 private:
  T* pointer_ = nullptr;
};

// Made only from UTF-16 text (BstrFromWide) or UTF-8 (BstrFromUtf8): there
// is no constructor that would turn a narrow string into a BSTR by itself.
using Bstr = UniqueAny<BSTR, SysFreeString>;
Bstr BstrFromWide(std::wstring_view text);
Bstr BstrFromUtf8(std::string_view text);

// Not a UniqueAny: a VARIANT is a struct held in place, not a handle.
class Variant {
 public:
  Variant() { VariantInit(&variant_); }
  // Takes over `variant`, which is left empty.
  static Variant Adopt(VARIANT& variant) {
    Variant owner;
    owner.variant_ = std::exchange(variant, VARIANT{});
    return owner;
  }
  Variant(Variant&& other) noexcept : Variant() { std::swap(variant_, other.variant_); }
  Variant& operator=(Variant&& other) noexcept {
    std::swap(variant_, other.variant_);
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&variant_); }

  const VARIANT& get() const { return variant_; }
  VARIANT& get() { return variant_; }
  VARIANT* put() {
    VariantClear(&variant_);
    return &variant_;
  }
  // Hands the content on to a caller that frees it (an out-parameter).
  VARIANT release() { return std::exchange(variant_, VARIANT{}); }

 private:
  VARIANT variant_;
};

// The texts an Invoke may fill in on failure; a struct of three BSTRs.
class ExcepInfo {
 public:
  ExcepInfo() = default;
  ExcepInfo(ExcepInfo&&) = delete;
  ~ExcepInfo() { clear(); }
  EXCEPINFO* put() {
    clear();
    return &info_;
  }
  EXCEPINFO& get() { return info_; }

 private:
  void clear();
  EXCEPINFO info_{};
};

// COM for the calling thread, in a single-threaded apartment; not a
// UniqueAny, as its undoing depends on the result and takes no value.
class ComInitialization {
 public:
  ComInitialization();
  ComInitialization(const ComInitialization&) = delete;
  ComInitialization& operator=(const ComInitialization&) = delete;
  ~ComInitialization();
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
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
