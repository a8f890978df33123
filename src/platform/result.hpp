#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace mirzu::platform {

// An operating-system failure as a value: the system's code (an HRESULT-style code where the
// system has one, 0 otherwise) and a readable description.
struct SystemError {
  std::uint32_t code = 0;
  std::string message;
};

// Either a value or the failure that prevented it. Errors are values: nothing in the host throws.
template <typename T, typename Error = SystemError>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  const Error& error() const { return std::get<Error>(state_); }

 private:
  std::variant<T, Error> state_;
};

}  // namespace mirzu::platform
