#pragma once

#include "desktop.hpp"
#include "wait.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

// Pointer gestures on one window, in the window's own coordinates (converted to the screen at the
// moment of each gesture, so they follow a window that moved).
class WindowDriver {
 public:
  WindowDriver(Desktop& x, WindowId window) : x_(x), window_(window) {}

  WindowId window() const { return window_; }
  // Where the window is now; throws when it is gone.
  Geometry geometry();
  // Waits until the window stands at `expected`; returns whether it did.
  bool settlesAt(const Geometry& expected, milliseconds limit = 10s);

  void moveTo(Point inWindow);
  void click(Point inWindow, unsigned button = 1);
  void doubleClick(Point inWindow);
  // Press, move by `delta` in five steps, release: the gesture of a hand, for presses that must
  // not act.
  void pressAndMove(unsigned button, Point from, Point delta);
  // The same gesture for a press that must move or resize the window: the button stays down, the
  // pointer nudged at its end point, until the window reaches `expected` (the window manager may
  // take the move over only after the pointer has arrived). Returns whether it did.
  bool dragTo(Point from, Point delta, const Geometry& expected);

 private:
  Point onScreen(Point inWindow);
  Desktop& x_;
  WindowId window_;
};

}  // namespace mirzu::e2e
