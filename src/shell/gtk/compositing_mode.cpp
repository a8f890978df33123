/*
 * Picks the compositing mode from machine facts and turns it into environment variables. Nothing
 * here touches the machine: the backend gathers the facts, calls chooseCompositing, and applies
 * what startVariablesFor returns before GTK initialises.
 */
#include "shell/gtk/compositing_mode.hpp"

#include <algorithm>
#include <array>

#include "shell/ascii_case.hpp"

namespace mirzu::shell::gtk {
namespace {

// Mesa's reading of a boolean variable: "1", "true", "yes" (any case) are true.
bool truthy(std::string_view value) {
  const std::string v = asciiLower(value);
  return v == "1" || v == "true" || v == "yes";
}

// Gallium drivers that rasterise on the CPU.
bool softwareGallium(std::string_view driver) {
  constexpr std::array<std::string_view, 3> kSoftware = {"llvmpipe", "softpipe", "swr"};
  const std::string d = asciiLower(driver);
  return std::find(kSoftware.begin(), kSoftware.end(), d) != kSoftware.end();
}

// Kernel drivers that expose a render node without a GPU behind it.
bool virtualRenderNode(std::string_view driver) {
  return driver == "vgem" || driver == "vkms";
}

}  // namespace

Compositing chooseCompositing(const GraphicsFacts& facts) {
  const std::string override = asciiLower(facts.override);
  // Matched against nameOf's spelling in lower case, so "SOFTWARE" works; empty or unknown values
  // fall through to detection.
  if (override == nameOf(Compositing::Accelerated)) return Compositing::Accelerated;
  if (override == nameOf(Compositing::Software)) return Compositing::Software;

  // Checked before the render nodes, because Mesa told to render in software leaves a real GPU
  // unused.
  if (truthy(facts.libglAlwaysSoftware) || softwareGallium(facts.galliumDriver))
    return Compositing::Software;
  // One real driver suffices: {"vgem", "i915"} gives Accelerated; {"vgem"} or an empty list gives
  // Software.
  const bool gpu =
      std::any_of(facts.renderNodeDrivers.begin(), facts.renderNodeDrivers.end(),
                  [](const std::string& driver) { return !virtualRenderNode(driver); });
  return gpu ? Compositing::Accelerated : Compositing::Software;
}

std::string_view nameOf(Compositing mode) {
  switch (mode) {
    case Compositing::Accelerated:
      return "accelerated";
    case Compositing::Software:
      return "software";
  }
  return "accelerated";
}

std::vector<StartVariable> startVariablesFor(Compositing mode) {
  if (mode == Compositing::Accelerated) return {};
  // The backend overwrites a user's value for the first variable, but keeps one for GDK_GL.
  return {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1", false}, {"GDK_GL", "disable", true}};
}

}  // namespace mirzu::shell::gtk
