#pragma once

#include <functional>

namespace mirzu::shell {

// Work handed between threads. Move-only: it owns single-owner handles (pending web-view
// requests), which std::function's copyable state could not hold.
using Task = std::move_only_function<void()>;

}  // namespace mirzu::shell
