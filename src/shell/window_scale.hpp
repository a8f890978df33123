#pragma once

#include <optional>

#include "config/context.hpp"

namespace mirzu::shell {

// A window's sizes in the toolkit's pixels.
struct WindowSizes {
  int width = 0;
  int height = 0;
  std::optional<int> minWidth, minHeight, maxWidth, maxHeight;
};

struct WorkArea {
  int width = 0;
  int height = 0;
};

// The configured sizes for a page that the web view draws `pageScale` times larger (text scaling,
// a larger DPI): the limits grow by the same factor, so the page's own layout sees the sizes it was
// made for and nothing at the minimum is cut off or scrolls. A limit never exceeds the work area
// (where it is known); the default size grows as far as the work area allows, never below the
// minimum. A scale of 1 or less (or none that makes sense) leaves the configured sizes.
WindowSizes scaledWindowSizes(const config::WindowConfig& config, double pageScale,
                              std::optional<WorkArea> workArea);

}  // namespace mirzu::shell
