#pragma once

#include <string>

namespace mirzu::shell {

// The script that tells the page whether its window is maximized: it dispatches the
// "mirzu:window-state" event on the page's window with `detail: { maximized }`. The shell runs it
// in the page's own world once the document has loaded and whenever the state changes; the page
// (its window buttons' tooltips) only reads it.
std::string windowStateNotice(bool maximized);

}  // namespace mirzu::shell
