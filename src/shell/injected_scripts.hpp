#pragma once

#include <string_view>

namespace mirzu::shell {

// The sources of src/shell/scripts/, embedded at build time.
// The bridge still holds two placeholders, __MIRZU_REQUEST_KEY__ and __MIRZU_WINDOW_LABEL__.
std::string_view bridgeScriptTemplate();
std::string_view dragRegionScript();
// The fallback channel's end in the page; holds the key placeholder too.
std::string_view channelRelayScriptTemplate();

}  // namespace mirzu::shell
