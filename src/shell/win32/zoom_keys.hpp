#pragma once

#include <optional>

namespace mirzu::shell::win32 {

// The zoom keys, as the web view knows them with its browser keys on: Ctrl with plus, minus or 0,
// on the main keys or the number pad. With its browser keys off (as in release) the web view
// ignores them, so the window zooms itself where its configuration allows zoom keys.
enum class ZoomKey { In, Out, Reset };

// The zoom key that a virtual key is with Ctrl held; nothing for every other key.
std::optional<ZoomKey> zoomKeyOf(unsigned virtualKey);

// The zoom factor after `key`: the next step of the browser's ladder (25 % to 500 %), or 100 %.
double zoomedFactor(double current, ZoomKey key);

}  // namespace mirzu::shell::win32
