/*
 * Passes lines on up to a limit per one-second window and counts the rest for a summary.
 */
#include "shell/diagnostic_throttle.hpp"

#include <utility>

namespace mirzu::shell {

DiagnosticThrottle::DiagnosticThrottle(Sink sink, Clock clock, std::size_t linesPerSecond)
    : sink_(std::move(sink)), clock_(std::move(clock)), linesPerSecond_(linesPerSecond) {}

DiagnosticThrottle::~DiagnosticThrottle() {
  // This may call the sink, so whatever the sink uses must outlive this object.
  flush();
}

void DiagnosticThrottle::line(std::string_view text) {
  const auto now = clock_();
  // No timer runs: with a limit of 5, 8 quick lines show 5, and the 3 held back wait for a later
  // line or flush.
  if (!started_ || now - windowStart_ >= std::chrono::seconds(1)) {
    summarise();
    started_ = true;
    windowStart_ = now;
    shown_ = 0;
  }
  if (shown_ < linesPerSecond_) {
    ++shown_;
    sink_(text);
  } else {
    ++heldBack_;
  }
}

void DiagnosticThrottle::flush() {
  summarise();
}

void DiagnosticThrottle::summarise() {
  if (heldBack_ == 0) return;
  sink_("... and " + std::to_string(heldBack_) +
        " more page request diagnostics like these within a second, not shown");
  heldBack_ = 0;
}

}  // namespace mirzu::shell
