#pragma once

#include <string>
#include <utility>
#include <variant>

namespace mirzu::shell {

// Why a shell step failed, in words for the start-up report.
struct Failure {
  std::string reason;
};

// A value or the failure that prevented it. Errors are values here: nothing in the host throws.
template <typename T>
class Outcome {
 public:
  Outcome(T value) : state_(std::move(value)) {}
  Outcome(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const std::string& reason() const { return std::get<Failure>(state_).reason; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace mirzu::shell
