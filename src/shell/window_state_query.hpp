#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mirzu::shell {

// Where a web view cannot be told things without running a script from the host, the page asks
// for its window's state instead: the window-state script, in the shell's own script world, asks
// "<kWindowStateScheme>://maximized" or "…://normal" for what it last heard, and the shell answers
// only once the window is otherwise (at once when it already is), with the state as the body. The
// request carries nothing but that state; no key, no grant.

// What the page believes, read from the address it asked; nothing for any other address.
std::optional<bool> believedMaximized(std::string_view address);

// The address that says `maximized`, and the body that answers with it.
std::string windowStateAddress(bool maximized);
std::string_view windowStateText(bool maximized);

// Only the window's own top document may ask, and only while it is of one of the app's origins:
// the request's `sender` (the Origin the web view stamped on it) must be that document's origin.
bool mayAskWindowState(std::string_view sender, std::string_view document,
                       std::span<const std::string> appOrigins);

}  // namespace mirzu::shell
