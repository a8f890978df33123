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

// A variable that GTK or the engine reads from the process environment, in this process and in
// the web and network processes it starts (they inherit it).
struct StartVariable {
  std::string_view name;
  std::string_view value;
  // A value the user set stays: the variable is also the user's own means of diagnosis.
  bool userValueStays;
  bool operator==(const StartVariable&) const = default;
};

// What must be in the environment, before GTK opens the display and before the first web context
// is made, for the mode. With compositing off: the engine's own switch as well as the web view's
// policy (the policy alone still lets the engine prepare accelerated compositing), and GTK's
// switch for its own OpenGL, which nothing then draws with (without it GTK probes GLX at display
// open to choose its visuals, loading the software renderer). Nothing for the engine's default.
std::vector<StartVariable> startVariablesFor(Compositing mode);

}  // namespace mirzu::shell::gtk
