#pragma once

#include <string_view>

namespace mirzu::shell {

// The sources of src/shell/scripts/, embedded at build time.
// The bridge still holds three placeholders: __MIRZU_REQUEST_KEY__, __MIRZU_WINDOW_LABEL__ and
// __MIRZU_IPC_ORIGIN__ (this platform's).
std::string_view bridgeScriptTemplate();
std::string_view dragRegionScript();
// The fallback channel's end in the page, this platform's web view's (CMake picks the file); holds
// the key placeholder too.
std::string_view channelRelayScriptTemplate();

}  // namespace mirzu::shell
