#pragma once

#include <string_view>

namespace mirzu::shell {

// The shell's own scheme on which the first-frame script reports: a request to it carries
// nothing and is no page request. (A message-handler message would start a JavaScript engine in
// the host just to be received, some 10 MiB.)
inline constexpr std::string_view kFirstFrameScheme = "mirzu-first-frame";

// The shell's own scheme on which the window-state script asks for the window's state
// (shell/window_state_query.hpp): for a web view the host cannot tell anything without running
// a script of its own, which would start that engine in the host.
inline constexpr std::string_view kWindowStateScheme = "mirzu-window-state";

// The sources of src/shell/scripts/, embedded at build time. Each holds __MIRZU_APP_ORIGINS__
// (forDocumentsOf in builder.hpp fills it). The bridge also holds three placeholders:
// __MIRZU_REQUEST_KEY__, __MIRZU_WINDOW_LABEL__ and
// __MIRZU_IPC_ORIGIN__ (this platform's).
std::string_view bridgeScriptTemplate();
std::string_view dragRegionScript();
// The fallback channel's end in the page, this platform's web view's (CMake picks the file); holds
// the key placeholder too.
std::string_view channelRelayScriptTemplate();
// Reports the page's first finished frame by a request on kFirstFrameScheme.
std::string_view firstFrameScript();
// Asks on kWindowStateScheme whether the window is maximized, again after each answer, and tells
// the page each answer as the "mirzu:window-state" event.
std::string_view windowStateScript();

}  // namespace mirzu::shell
