/*
 * Completes the shell's script templates by text substitution, in stages. The constructor fills in
 * what is fixed for the run, the IPC origin and the request key; the window label stays open until
 * bridgeScriptFor. Each substitution goes through fillPlaceholder, which returns a new string and
 * leaves its input reusable.
 */
#include "shell/builder.hpp"

#include "platform/fault.hpp"
#include "shell/injected_scripts.hpp"
#include "shell/json_text.hpp"
#include "shell/request_key.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {
namespace {

constexpr std::string_view kKeyPlaceholder = "__MIRZU_REQUEST_KEY__";
constexpr std::string_view kLabelPlaceholder = "__MIRZU_WINDOW_LABEL__";
// This platform's IPC origin (the backend's page_origins.cpp).
constexpr std::string_view kIpcOriginPlaceholder = "__MIRZU_IPC_ORIGIN__";
// The origins whose documents the shell's scripts run in, space-separated.
constexpr std::string_view kAppOriginsPlaceholder = "__MIRZU_APP_ORIGINS__";

}  // namespace

std::string fillPlaceholder(std::string_view script, std::string_view placeholder,
                            std::string_view value) {
  // The second search starts just past the first match. Text filled in earlier is searched too, so
  // a value must not contain a placeholder that is filled later.
  const auto at = script.find(placeholder);
  if (at == std::string_view::npos ||
      script.find(placeholder, at + placeholder.size()) != std::string_view::npos)
    platform::reportFault("an injected script must hold its placeholder exactly once");
  std::string out(script.substr(0, at));
  out += quoteJson(value);
  out += script.substr(at + placeholder.size());
  return out;
}

std::string forDocumentsOf(std::span<const std::string> origins, std::string_view script) {
  std::string list;
  for (const auto& origin : origins) {
    if (!list.empty()) list += ' ';
    list += origin;
  }
  return fillPlaceholder(script, kAppOriginsPlaceholder, list);
}

Builder Builder::withDefaults() {
  return Builder(makeRequestKey());
}

// requestKey_ must stay declared before both scripts: members initialise in declaration order, and
// the scripts read it.
Builder::Builder(std::string requestKey)
    : requestKey_(std::move(requestKey)),
      bridgeScript_(fillPlaceholder(
          fillPlaceholder(bridgeScriptTemplate(), kIpcOriginPlaceholder, kIpcOrigin),
          kKeyPlaceholder, requestKey_)),
      channelRelayScript_(
          fillPlaceholder(channelRelayScriptTemplate(), kKeyPlaceholder, requestKey_)) {}

std::string Builder::bridgeScriptFor(std::string_view windowLabel) const {
  return fillPlaceholder(bridgeScript_, kLabelPlaceholder, windowLabel);
}

std::string_view Builder::dragRegionScript() const {
  return shell::dragRegionScript();
}

}  // namespace mirzu::shell
