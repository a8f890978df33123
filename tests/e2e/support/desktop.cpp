/*
 * Picks the display server for a test run and builds the matching implementation; a whole-window
 * shot is made from that implementation's own geometry and region shot.
 */
#include "desktop.hpp"

#include <cstdlib>
#include <stdexcept>

#include "wayland_desktop.hpp"
#include "x11_desktop.hpp"

namespace mirzu::e2e {

// Unset and empty both mean X11; an unknown name throws, so a typo cannot quietly run the suite on
// X11.
Desktop::Kind Desktop::kindFromEnvironment() {
  const char* name = std::getenv("MIRZU_E2E_DISPLAY");
  if (name == nullptr || *name == '\0' || std::string(name) == "x11") return Kind::X11;
  if (std::string(name) == "wayland") return Kind::Wayland;
  throw std::invalid_argument(std::string("MIRZU_E2E_DISPLAY is x11 or wayland, not ") + name);
}

std::unique_ptr<Desktop> Desktop::start(Kind kind, Options options) {
  if (kind == Kind::Wayland) return std::make_unique<WaylandDesktop>(options);
  return std::make_unique<X11Desktop>(options);
}

std::optional<Shot> Desktop::shot(WindowId window) {
  const auto size = geometry(window);
  if (!size) return std::nullopt;
  return shot(window, 0, 0, size->width, size->height);
}

}  // namespace mirzu::e2e
