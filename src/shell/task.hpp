#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace mirzu::shell {

// A move-only callable run once. std::function needs copyable state, but the work handed between
// threads here owns single-owner handles (pending web-view requests).
class Task {
 public:
  Task() = default;

  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, Task> && std::is_invocable_r_v<void, F&>) Task(F&& body)
      : body_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(body))) {}

  explicit operator bool() const { return body_ != nullptr; }

  // Runs the body and releases it, so whatever it captured is gone on the thread that ran it.
  void operator()() {
    auto body = std::move(body_);
    body->run();
  }

 private:
  struct Body {
    virtual ~Body() = default;
    virtual void run() = 0;
  };
  template <typename F>
  struct Holder final : Body {
    explicit Holder(F&& f) : fn(std::move(f)) {}
    explicit Holder(const F& f) : fn(f) {}
    void run() override { fn(); }
    F fn;
  };

  std::unique_ptr<Body> body_;
};

}  // namespace mirzu::shell
