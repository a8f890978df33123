#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>

#include "app.hpp"
#include "page.hpp"
#include "virtual_display.hpp"
#include "window_driver.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

// One test's world: its display, its profile folders and its own X connection.
class Session {
 public:
  explicit Session(VirtualDisplay::WindowManager manager = VirtualDisplay::WindowManager::Openbox)
      : display_(manager), x_(std::in_place, display_.name()) {}

  VirtualDisplay& display() { return display_; }
  Profile& profile() { return profile_; }
  XConnection& x() { return *x_; }

  struct Started {
    std::unique_ptr<App> app;
    Window window = 0;
  };
  // Starts the app and waits for its window; with `painted`, also for the page's first paint.
  Started start(bool painted = true) {
    auto app = std::make_unique<App>(profile_, display_.name());
    const Window window = app->waitWindow(*x_);
    if (painted) waitForPaintOf(window);
    return {std::move(app), window};
  }
  WindowDriver driver(Window window) { return WindowDriver(*x_, window); }

  // Closes the test's own connection and then the display: the app alone sees it go.
  void loseDisplay() {
    x_.reset();
    display_.shutDown();
  }

 private:
  void waitForPaintOf(Window window) { waitForPaint(*x_, window); }
  VirtualDisplay display_;
  Profile profile_;
  std::optional<XConnection> x_;
};

}  // namespace mirzu::e2e
