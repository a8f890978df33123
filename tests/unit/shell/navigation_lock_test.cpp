/*
 * Checks which navigations a NavigationLock lets through and how a refusal is worded. Every check
 * hands allowsNavigation a lock, the address shown now, the address wanted and the cause, and
 * expects a plain yes or no. A lock with an empty origin list is held to its start document and
 * moves between fragments of it, while a lock that lists an origin may also reload and replace
 * pages within that origin.
 */
#include "shell/navigation_lock.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

constexpr const char* kStart = "mirzu://localhost/index.html";

// An empty `current` stands for a window that has not loaded anything yet.
struct Case {
  const char* name;
  const char* current;
  const char* target;
  NavigationCause cause;
  bool allowed;
};

const NavigationLock kProduct{kStart, {}};

TEST(NavigationLock, KeepsTheProductWindowOnItsOwnDocument) {
  using enum NavigationCause;
  // The address pair alone does not settle a case. From "#a" to "#a" is refused because the cause
  // is Reload, which would load the document again. From "#a" to the bare start address is refused
  // as well, since a target without a fragment is a fresh load and not a move within the page. The
  // about:blank fragment shows that staying in the same document is not enough: it has to be the
  // start document.
  const Case cases[] = {
      {"the shell's first load", "", kStart, Other, true},
      {"a first load elsewhere", "", "http://127.0.0.1:8080/", Other, false},
      {"a first load of another asset", "", "mirzu://localhost/other.html", Other, false},
      {"a link to a fragment", kStart, "mirzu://localhost/index.html#desk", Link, true},
      {"from one fragment to another", "mirzu://localhost/index.html#a",
       "mirzu://localhost/index.html#b", Other, true},
      {"history within the document", "mirzu://localhost/index.html#b",
       "mirzu://localhost/index.html#a", BackForward, true},
      {"a reload of a fragment", "mirzu://localhost/index.html#a", "mirzu://localhost/index.html#a",
       Reload, false},
      {"a reload", kStart, kStart, Reload, false},
      {"the start document anew", "mirzu://localhost/index.html#a", kStart, Link, false},
      {"another asset", kStart, "mirzu://localhost/gallery.html", Link, false},
      {"a form to a loopback server", kStart, "http://127.0.0.1:41234/submit", Form, false},
      {"location to another site", kStart, "https://example.com/", Other, false},
      {"a dropped file", kStart, "file:///home/me/notes.html", Other, false},
      {"a dropped link", kStart, "https://example.com/#x", Other, false},
      {"history out of the app", kStart, "https://example.com/", BackForward, false},
      {"a data document", kStart, "data:text/html,<p>x", Other, false},
      {"a blob document", kStart, "blob:mirzu://localhost/0b1c", Other, false},
      {"about:blank", kStart, "about:blank", Other, false},
      {"a fragment of about:blank", "about:blank", "about:blank#x", Other, false},
      {"an unreadable address", kStart, "http://[::1", Other, false},
      {"the same path on the IPC scheme", kStart, "ipc://localhost/index.html#x", Link, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(allowsNavigation(kProduct, c.current, c.target, c.cause), c.allowed) << c.name;
}

TEST(NavigationLock, TheDevelopmentServerMayReplaceItsOwnPage) {
  using enum NavigationCause;
  // The second member lists the origins whose pages may replace one another. An origin is scheme,
  // host and port together, so the refusals below each change one part or more: port 5174, https,
  // the asset scheme, or another host.
  const NavigationLock lock{"http://localhost:5173/index.html", {"http://localhost:5173"}};
  const char* dev = "http://localhost:5173/index.html";
  EXPECT_TRUE(allowsNavigation(lock, "", dev, Other));
  EXPECT_TRUE(allowsNavigation(lock, dev, dev, Reload)) << "the server reloads on a change";
  EXPECT_TRUE(allowsNavigation(lock, dev, "http://localhost:5173/other.html", Link));
  EXPECT_FALSE(allowsNavigation(lock, dev, "http://localhost:5174/", Link)) << "another port";
  EXPECT_FALSE(allowsNavigation(lock, dev, "https://localhost:5173/", Link)) << "another scheme";
  EXPECT_FALSE(allowsNavigation(lock, dev, kStart, Link)) << "the assets are not its origin";
  EXPECT_FALSE(allowsNavigation(lock, dev, "http://127.0.0.1:8080/", Form));
}

TEST(NavigationLock, TheRefusalNamesTheAddressInPrintableText) {
  // Each byte outside printable ASCII becomes a backslash, an x and two hex digits, so the two
  // UTF-8 bytes c3 a9 give two escapes. A raw line feed would let an address break the line in
  // two.
  const std::string line = navigationRefusedLine("http://x.test/\n\x7f\xc3\xa9");
  EXPECT_NE(line.find("http://x.test/\\x0a\\x7f\\xc3\\xa9"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace mirzu::shell
