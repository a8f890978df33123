#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirzu::shell {

// The window stays the app: which top-level navigations its web view lets through.
struct NavigationLock {
  // The window's own document, the one the shell loads first.
  std::string startDocument;
  // Origins whose documents may replace the page (the development server's, in that flavour,
  // which reloads the page when its sources change). Empty in the product.
  std::vector<std::string> openOrigins;
};

// What started a navigation, as the web view tells it.
enum class NavigationCause { Link, Form, BackForward, Reload, Other };

// True when the web view may go from the committed document `current` ("" before the first one)
// to `target`. Allowed: the shell's own first load of the start document; a move to a fragment
// of the document shown now (a reload excepted); any document of an open origin. Everything else
// (another document of any origin, the start document loaded anew, a reload, history) is refused.
bool allowsNavigation(const NavigationLock& lock, std::string_view current, std::string_view target,
                      NavigationCause cause);

// The diagnostic line for a refused navigation, the address in printable ASCII.
std::string navigationRefusedLine(std::string_view target);

}  // namespace mirzu::shell
