#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

// A top-level window as the display server names it: an X window, or a compositor's container.
using WindowId = unsigned long;

// The display server a test runs on, seen from outside the app: where windows are, what they
// show, and the input a person would give. One implementation per server (X11 with a window
// manager, a Wayland compositor); the end-to-end suites are written against this alone, and
// CTest runs each of them on every server (MIRZU_E2E_DISPLAY).
class Desktop {
 public:
  enum class Kind { X11, Wayland };
  struct Options {
    bool windowManager = true;  // X11: openbox on the server
    int scale = 1;              // Wayland: the output's scale
  };
  // The server named by MIRZU_E2E_DISPLAY ("x11", the default, or "wayland").
  static Kind kindFromEnvironment();
  static std::unique_ptr<Desktop> start(Kind kind, Options options);
  static std::unique_ptr<Desktop> start(Options options) {
    return start(kindFromEnvironment(), options);
  }
  static std::unique_ptr<Desktop> start() { return start(Options{}); }

  virtual ~Desktop() = default;
  virtual Kind kind() const = 0;
  // What an app needs to reach this server, on top of `base`.
  virtual Environment appEnvironment(Environment base) const = 0;
  // The screen in the coordinates windows and the pointer use (logical pixels on Wayland).
  virtual Geometry screen() = 0;

  // The mapped top-level window titled `title` of `process`, when there is one.
  virtual std::optional<WindowId> findWindow(const std::string& title, pid_t process) = 0;
  virtual std::optional<Geometry> geometry(WindowId window) = 0;
  // Pixels of a window, in window coordinates; nullopt when they cannot be read.
  virtual std::optional<Shot> shot(WindowId window, int x, int y, int width, int height) = 0;
  std::optional<Shot> shot(WindowId window);
  // Pixels of the screen, in screen coordinates.
  virtual std::optional<Shot> screenShot(int x, int y, int width, int height) = 0;

  // Window states, as the window manager or compositor holds them.
  virtual bool canMaximize() const = 0;
  virtual bool canMinimize() const = 0;
  virtual bool maximized(WindowId window) = 0;
  virtual bool minimized(WindowId window) = 0;
  virtual std::string describeState(WindowId window) = 0;
  // A request from outside the app, as a pager or a tiling command makes it.
  virtual void activate(WindowId window) = 0;
  virtual std::optional<WindowId> activeWindow() = 0;
  // No client holds the pointer (such as a window manager's move that waits for a release).
  virtual bool pointerFree() = 0;
  virtual void requestSize(WindowId window, int width, int height) = 0;
  // The window manager's own close (Alt+F4).
  virtual void closeByWindowManager(WindowId window) = 0;

  // Input; screen coordinates. Buttons are numbered as X numbers them (4 and 5 the wheel).
  virtual void movePointer(Point to) = 0;
  virtual void button(unsigned number, bool down) = 0;
  // Presses the modifiers ("Control_L", "Alt_L", "Shift_L"), then the key, then lets go.
  virtual void chord(const std::vector<std::string>& modifiers, const std::string& keysymName) = 0;
  // Runs `during` while the modifiers are held down.
  virtual void holdingKeys(const std::vector<std::string>& modifiers,
                           const std::function<void()>& during) = 0;

  // The server goes away under the app, as at the end of a session (the test's own connections
  // first).
  virtual void shutDown() = 0;

  // The X connection, on X11 only: for what only X describes (properties, hints).
  virtual XConnection* x11() { return nullptr; }
};

}  // namespace mirzu::e2e
