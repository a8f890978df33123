/*
 * Builds the event script as text, writing the flag as a bare JavaScript boolean.
 */
#include "shell/window_state_notice.hpp"

namespace mirzu::shell {

std::string windowStateNotice(bool maximized) {
  return std::string(
             R"(window.dispatchEvent(new CustomEvent("mirzu:window-state",{detail:{maximized:)") +
         (maximized ? "true" : "false") + "}}));";
}

}  // namespace mirzu::shell
