#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace mirzu::platform {

// An operating-system failure as a value: the system's code (an HRESULT-style code where the
// system has one, 0 otherwise) and a readable description. Errors are values: nothing in the host
// throws; a step that can fail returns std::expected<T, SystemError>.
struct SystemError {
  std::uint32_t code = 0;
  std::string message;
};

}  // namespace mirzu::platform
