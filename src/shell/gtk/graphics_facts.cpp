/*
 * Gathers the facts the compositing choice rests on: the driver behind each render node and three
 * environment variables. The overload with parameters does the work on the places and reader it is
 * given; the other passes it the default paths and std::getenv.
 */
#include "shell/gtk/graphics_facts.hpp"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace mirzu::shell::gtk {

GraphicsFacts readGraphicsFacts(const GraphicsPlaces& places,
                                const EnvironmentReader& environment) {
  namespace fs = std::filesystem;
  GraphicsFacts facts;
  std::error_code error;
  // A directory that cannot be opened sets `error`, so the loop does not run and the driver list
  // stays empty.
  for (fs::directory_iterator it(places.devices, error), end; !error && it != end;
       it.increment(error)) {
    const std::string node = it->path().filename().string();
    if (!node.starts_with("renderD")) continue;
    // An unreadable driver link leaves the name empty, which counts as a real GPU.
    std::error_code linkError;
    const fs::path driver =
        fs::read_symlink(places.drmClasses / node / "device" / "driver", linkError);
    // Only the last part of the link's target is kept: one ending in "drivers/i915" yields "i915".
    facts.renderNodeDrivers.push_back(linkError ? std::string() : driver.filename().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(facts.renderNodeDrivers.begin(), facts.renderNodeDrivers.end());
  facts.libglAlwaysSoftware = environment("LIBGL_ALWAYS_SOFTWARE").value_or("");
  facts.galliumDriver = environment("GALLIUM_DRIVER").value_or("");
  facts.override = environment(std::string(kCompositingOverride).c_str()).value_or("");
  return facts;
}

GraphicsFacts readGraphicsFacts() {
  return readGraphicsFacts(GraphicsPlaces{}, [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace mirzu::shell::gtk
