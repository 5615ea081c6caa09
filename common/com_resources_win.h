// One small move-only owner per COM and Win32 resource the programs hold; the
// stand-in's own (registry keys, active objects) are in cadsim/. `put()` releases the old value first and gives
// the out-parameter an API fills in.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <string_view>
#include <utility>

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

// A BSTR made only from UTF-16 text; UTF-8 goes through BstrFromUtf8.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text);
  Bstr(const char*) = delete;
  Bstr(std::string_view) = delete;
  Bstr(Bstr&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    reset(std::exchange(other.text_, nullptr));
    return *this;
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { reset(); }

  BSTR get() const { return text_; }
  BSTR* put() {
    reset();
    return &text_;
  }
  BSTR release() { return std::exchange(text_, nullptr); }
  void reset(BSTR text = nullptr);

 private:
  BSTR text_ = nullptr;
};

Bstr BstrFromUtf8(std::string_view text);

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

// The texts an Invoke may fill in on failure.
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

// COM for the calling thread, in a single-threaded apartment.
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

// One owner for a handle that one function closes; `nullptr` means none.
template <class Handle, auto close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Handle get() const { return handle_; }
  Handle* put() {
    reset();
    return &handle_;
  }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset(Handle handle = nullptr) {
    if (handle_) close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

// A kernel object handle: process, thread, event, job.
using KernelHandle = UniqueHandle<HANDLE, CloseHandle>;

// A GDI object of our own: a bitmap, brush or font.
using GdiObject = UniqueHandle<HGDIOBJ, DeleteObject>;
// A memory device context, to draw into a bitmap off the screen.
using MemoryDc = UniqueHandle<HDC, DeleteDC>;
