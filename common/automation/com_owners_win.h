// One move-only owner per COM resource the programs hold: COM pointers,
// BSTRs, VARIANTs, an Invoke's exception texts and COM itself for a thread.
// `put()` releases the old value first and gives the out-parameter an API
// fills in.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ole2.h>

#include <string_view>
#include <utility>

#include "common/base/win_resources_win.h"

namespace titleblock {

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

}  // namespace titleblock
