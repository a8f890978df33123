/*
 * Decides whether a window may move to another address: open origins pass first, then the start
 * document while nothing is shown, then moves within the current document.
 */
#include "shell/navigation_lock.hpp"

#include <algorithm>

#include "permissions/check.hpp"
#include "url/url.hpp"

namespace mirzu::shell {
namespace {

std::string_view withoutFragment(std::string_view address) {
  return address.substr(0, address.find('#'));
}

bool onOpenOrigin(const NavigationLock& lock, std::string_view target) {
  const auto origin = url::originOf(target);
  // Without this, a target with no origin would equal an open entry that has none either.
  if (!origin) return false;
  return std::any_of(lock.openOrigins.begin(), lock.openOrigins.end(),
                     [&](const std::string& open) { return url::originOf(open) == origin; });
}

}  // namespace

bool allowsNavigation(const NavigationLock& lock, std::string_view current, std::string_view target,
                      NavigationCause cause) {
  if (onOpenOrigin(lock, target)) return true;
  if (current.empty()) return target == lock.startDocument && cause == NavigationCause::Other;
  // From /a#x, /a#y passes, but plain /a does not, as going there would load the document again.
  const bool toFragment = target.find('#') != std::string_view::npos &&
                          withoutFragment(target) == withoutFragment(current);
  return toFragment && cause != NavigationCause::Reload && url::originOf(target).has_value();
}

std::string navigationRefusedLine(std::string_view target) {
  return "navigation refused: the window keeps the app's own document, not " +
         permissions::printableText(target);
}

}  // namespace mirzu::shell
