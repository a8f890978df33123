#pragma once

#include <unknwn.h>

#include <utility>

namespace mirzu::shell::win32 {

// One counted reference to a COM object, released when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference that the caller already holds (an out parameter's).
  static ComPtr adopt(T* object) {
    ComPtr out;
    out.object_ = object;
    return out;
  }
  // Adds a reference of its own.
  static ComPtr retain(T* object) {
    if (object) object->AddRef();
    return adopt(object);
  }

  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

  // For an out parameter: drops the reference held now and lets the callee store a new one.
  T** out() {
    reset();
    return &object_;
  }
  void reset() {
    if (auto* object = std::exchange(object_, nullptr)) object->Release();
  }

  // The object's interface `U`, or nothing when it has none.
  template <typename U>
  ComPtr<U> query() const {
    ComPtr<U> result;
    if (object_) object_->QueryInterface(U::iid, reinterpret_cast<void**>(result.out()));
    return result;
  }

 private:
  T* object_ = nullptr;
};

}  // namespace mirzu::shell::win32
