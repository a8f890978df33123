#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirzu::shell::gtk {

// How the web view composites its page.
enum class Compositing {
  Accelerated,  // the engine's default: layers composited with OpenGL
  Software,     // no accelerated compositing: the page is painted straight into the view
};

// What the machine says about its OpenGL, read once at start.
struct GraphicsFacts {
  // The kernel driver behind each GPU render node (/dev/dri/renderD*), e.g. "i915", "amdgpu".
  std::vector<std::string> renderNodeDrivers;
  // The values of the variables through which Mesa is told to render in software; empty if unset.
  std::string libglAlwaysSoftware;  // LIBGL_ALWAYS_SOFTWARE
  std::string galliumDriver;        // GALLIUM_DRIVER
  // The diagnosis override, MIRZU_COMPOSITING: "accelerated" or "software"; anything else is
  // ignored.
  std::string override;
};

inline constexpr std::string_view kCompositingOverride = "MIRZU_COMPOSITING";

// Accelerated compositing only pays with a real GPU: under a software OpenGL renderer it costs
// start-up time and memory (shader compilation) and draws fine patterns wrongly.
Compositing chooseCompositing(const GraphicsFacts& facts);

std::string_view nameOf(Compositing mode);

}  // namespace mirzu::shell::gtk
