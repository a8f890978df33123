/*
 * Writes and reads the window-state address with one shared pair of words, so believedMaximized
 * understands what windowStateAddress makes. A separate check on origins decides who may ask.
 */
#include "shell/window_state_query.hpp"

#include <algorithm>

#include "shell/injected_scripts.hpp"
#include "url/url.hpp"

namespace mirzu::shell {
namespace {

constexpr std::string_view kMaximized = "maximized";
constexpr std::string_view kNormal = "normal";

}  // namespace

std::optional<bool> believedMaximized(std::string_view address) {
  const std::string prefix = std::string(kWindowStateScheme) + "://";
  if (!address.starts_with(prefix)) return std::nullopt;
  // Just one slash is dropped: "maximized/" is read as true, "maximized//" as nothing.
  std::string_view state = address.substr(prefix.size());
  // The engine may write the empty path of the address as "/".
  if (state.ends_with('/')) state.remove_suffix(1);
  if (state == kMaximized) return true;
  if (state == kNormal) return false;
  return std::nullopt;
}

std::string windowStateAddress(bool maximized) {
  return std::string(kWindowStateScheme) + "://" + std::string(windowStateText(maximized));
}

std::string_view windowStateText(bool maximized) {
  return maximized ? kMaximized : kNormal;
}

bool mayAskWindowState(std::string_view sender, std::string_view document,
                       std::span<const std::string> appOrigins) {
  if (document.empty() || sender.empty()) return false;
  const std::string origin = url::originTextOf(document);
  // "null" is the text of every opaque origin, so two unrelated ones would compare equal; it is
  // refused before the sender is compared.
  if (origin == "null" || sender != origin) return false;
  return std::ranges::find(appOrigins, origin) != appOrigins.end();
}

}  // namespace mirzu::shell
