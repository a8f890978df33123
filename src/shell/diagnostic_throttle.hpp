#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mirzu::shell {

// Keeps a flood of page-caused diagnostic lines from flooding standard error: in each second the
// first few lines go out as they are, the rest are counted and reported as one summary line.
class DiagnosticThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sink = std::function<void(std::string_view line)>;

  explicit DiagnosticThrottle(Sink sink, Clock clock = std::chrono::steady_clock::now,
                              std::size_t linesPerSecond = 5);
  ~DiagnosticThrottle();
  DiagnosticThrottle(const DiagnosticThrottle&) = delete;
  DiagnosticThrottle& operator=(const DiagnosticThrottle&) = delete;

  void line(std::string_view text);
  // Reports what is still held back (at the end of the run).
  void flush();

 private:
  void summarise();

  Sink sink_;
  Clock clock_;
  std::size_t linesPerSecond_;
  std::chrono::steady_clock::time_point windowStart_{};
  bool started_ = false;
  std::size_t shown_ = 0;
  std::size_t heldBack_ = 0;
};

}  // namespace mirzu::shell
