#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/compositing_mode.hpp"

namespace mirzu::shell::gtk {

// Reads a variable of the environment; nullopt when it is unset.
using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;

struct GraphicsPlaces {
  std::filesystem::path devices = "/dev/dri";
  std::filesystem::path drmClasses = "/sys/class/drm";  // <node>/device/driver links to the driver
};

// The facts chooseCompositing reads, from the device tree and the environment. Cheap: a directory
// listing and a few links; no OpenGL is loaded to find out.
GraphicsFacts readGraphicsFacts(const GraphicsPlaces& places, const EnvironmentReader& environment);

// The same for this process.
GraphicsFacts readGraphicsFacts();

}  // namespace mirzu::shell::gtk
