#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace mirzu::start {

struct ThreadOptions {
  const char* name;        // at most 15 characters
  std::size_t stackBytes;  // the whole stack, not the system default
};

// Runs `body` on a new thread with that name and stack, and waits for it to finish. Returns the
// system's error number when the thread cannot be made.
std::optional<int> runOnThread(const ThreadOptions& options, const std::function<void()>& body);

}  // namespace mirzu::start
