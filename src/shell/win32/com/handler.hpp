#pragma once

#include <functional>
#include <utility>

#include "shell/win32/com/object.hpp"
#include "shell/win32/com/ptr.hpp"

namespace mirzu::shell::win32 {
namespace detail {

template <typename Method>
struct InvokeOf;
template <typename Interface, typename... Args>
struct InvokeOf<HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
  using Body = std::function<HRESULT(Args...)>;

  class Handler final : public ComObject<Interface> {
   public:
    explicit Handler(Body body) : body_(std::move(body)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

   private:
    Body body_;
  };
};

}  // namespace detail

// A completion or event handler of the web view control (any interface whose one method is
// Invoke) that runs `body`. The body must not hold a counted reference to whatever holds the
// handler, or neither would ever go.
template <typename Interface, typename Body>
ComPtr<Interface> makeHandler(Body&& body) {
  using Invoke = detail::InvokeOf<decltype(&Interface::Invoke)>;
  return ComPtr<Interface>::adopt(
      new typename Invoke::Handler(typename Invoke::Body(std::forward<Body>(body))));
}

}  // namespace mirzu::shell::win32
