#pragma once

#include <string>

#include "platform/result.hpp"

namespace mirzu::shell {

// Why a shell step failed, in words for the start-up report.
struct Failure {
  std::string reason;
};

// A value or the failure that prevented it.
template <typename T>
using Outcome = platform::Result<T, Failure>;

}  // namespace mirzu::shell
