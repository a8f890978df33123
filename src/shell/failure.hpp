#pragma once

#include <expected>
#include <string>
#include <utility>

namespace mirzu::shell {

// Which shell step failed: callers and tests tell failures apart by this, never by the text.
enum class FailureCode {
  DisplayUnavailable,  // the window system could not be reached
  LoopUnavailable,     // the main thread's loop could not be set up
  WindowUnavailable,   // a window, or a part of it, could not be made
  WebViewUnavailable,  // the web view, its profile or one of its set-up steps failed
  RuntimeMissing,      // no web view runtime is installed
  RuntimeUnusable,     // a web view runtime is recorded but cannot be used
  LoopEnded,           // the loop was told to end while a step waited on it
};

// Why a shell step failed: its code, and words for the start-up report. A step that can fail
// returns std::expected<T, Failure> (std::expected<void, Failure> when it makes nothing).
struct Failure {
  FailureCode code;
  std::string reason;
};

inline std::unexpected<Failure> failed(FailureCode code, std::string reason) {
  return std::unexpected(Failure{code, std::move(reason)});
}

}  // namespace mirzu::shell
