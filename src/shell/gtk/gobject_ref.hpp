#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace mirzu::shell::gtk {

// Owns one reference of a GObject.
template <typename T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller owns (a "transfer full" result).
  static Ref adopt(T* object) { return Ref(object); }
  // Adds a reference of our own to a borrowed object.
  static Ref retain(T* object) {
    if (object) g_object_ref(object);
    return Ref(object);
  }
  ~Ref() { reset(); }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }

 private:
  explicit Ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// Owns a GError.
class ErrorPtr {
 public:
  ErrorPtr() = default;
  ~ErrorPtr() {
    if (error_) g_error_free(error_);
  }
  ErrorPtr(const ErrorPtr&) = delete;
  ErrorPtr& operator=(const ErrorPtr&) = delete;
  GError** out() { return &error_; }
  GError* get() const { return error_; }
  const char* message() const { return error_ ? error_->message : "unknown error"; }

 private:
  GError* error_ = nullptr;
};

// Owns a g_malloc'd string.
class CharPtr {
 public:
  explicit CharPtr(gchar* text) : text_(text) {}
  ~CharPtr() { g_free(text_); }
  CharPtr(const CharPtr&) = delete;
  CharPtr& operator=(const CharPtr&) = delete;
  const gchar* get() const { return text_; }

 private:
  gchar* text_;
};

// Owns a GBytes.
class BytesPtr {
 public:
  explicit BytesPtr(GBytes* bytes) : bytes_(bytes) {}
  ~BytesPtr() {
    if (bytes_) g_bytes_unref(bytes_);
  }
  BytesPtr(const BytesPtr&) = delete;
  BytesPtr& operator=(const BytesPtr&) = delete;
  GBytes* get() const { return bytes_; }

 private:
  GBytes* bytes_;
};

}  // namespace mirzu::shell::gtk
