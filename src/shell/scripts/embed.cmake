# Writes the injected scripts into a C++ source as raw string literals:
#   cmake -DOUTPUT=<file.cpp> -DBRIDGE=<bridge.js> -DDRAG_REGION=<drag_region.js>
#         -DCHANNEL_RELAY=<channel_relay.js> -DFIRST_FRAME=<first_frame.js>
#         -DWINDOW_STATE=<window_state.js> -P embed.cmake
file(READ ${BRIDGE} bridge)
file(READ ${DRAG_REGION} drag_region)
file(READ ${CHANNEL_RELAY} channel_relay)
file(READ ${FIRST_FRAME} first_frame)
file(READ ${WINDOW_STATE} window_state)
foreach(text IN ITEMS "${bridge}" "${drag_region}" "${channel_relay}" "${first_frame}" "${window_state}")
  string(FIND "${text}" ")mirzu_js\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "an injected script contains the literal's closing delimiter")
  endif()
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from src/shell/scripts/*.js at build time.
#include \"shell/injected_scripts.hpp\"

namespace mirzu::shell {

std::string_view bridgeScriptTemplate() {
  return R\"mirzu_js(${bridge})mirzu_js\";
}

std::string_view dragRegionScript() {
  return R\"mirzu_js(${drag_region})mirzu_js\";
}

std::string_view channelRelayScriptTemplate() {
  return R\"mirzu_js(${channel_relay})mirzu_js\";
}

std::string_view firstFrameScript() {
  return R\"mirzu_js(${first_frame})mirzu_js\";
}

std::string_view windowStateScript() {
  return R\"mirzu_js(${window_state})mirzu_js\";
}

}  // namespace mirzu::shell
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
