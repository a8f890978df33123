#pragma once

#include <memory>
#include <optional>

#include "app.hpp"
#include "desktop.hpp"
#include "page.hpp"
#include "window_driver.hpp"

namespace mirzu::e2e {

// One test's world: its display server (the one the run names), its profile folders and its own
// connection to the server.
class Session {
 public:
  explicit Session(Desktop::Options options = {}) : desktop_(Desktop::start(options)) {}

  Desktop& desktop() { return *desktop_; }
  Profile& profile() { return profile_; }
  bool onWayland() const { return desktop_->kind() == Desktop::Kind::Wayland; }

  struct Started {
    std::unique_ptr<App> app;
    WindowId window = 0;
  };
  // Starts the app and waits for its window; with `painted`, also for the page's first paint.
  Started start(bool painted = true) { return start(environment(), painted); }
  Started start(Environment environment, bool painted = true) {
    auto app = std::make_unique<App>(profile_, std::move(environment));
    const WindowId window = app->waitWindow(*desktop_);
    if (painted) waitForPaint(*desktop_, window);
    return {std::move(app), window};
  }
  // What the app gets: the profile's folders on this server.
  Environment environment() const { return profile_.environment(*desktop_); }
  WindowDriver driver(WindowId window) { return WindowDriver(*desktop_, window); }

  // Closes the test's own connections and then the server: the app alone sees it go.
  void loseDisplay() { desktop_->shutDown(); }

 private:
  std::unique_ptr<Desktop> desktop_;
  Profile profile_;
};

}  // namespace mirzu::e2e
