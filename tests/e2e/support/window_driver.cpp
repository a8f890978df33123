/*
 * Plays clicks and drags on one window, turning points within the window into screen positions
 * from its current geometry and sending them through x_. Fixed pauses only pace the input; where a
 * result matters, the window's geometry is polled instead.
 */
#include "window_driver.hpp"

#include <stdexcept>

namespace mirzu::e2e {

namespace {

// Multiplying before dividing keeps rounding from adding up: a delta of 7 in 5 steps gives 1, 2,
// 4, 5, 7, ending exactly on the target.
Point along(Point from, Point delta, int step, int steps) {
  return {from.x + delta.x * step / steps, from.y + delta.y * step / steps};
}

}  // namespace

Geometry WindowDriver::geometry() {
  const auto now = x_.geometry(window_);
  if (!now) throw std::runtime_error("the window is gone");
  return *now;
}

bool WindowDriver::settlesAt(const Geometry& expected, milliseconds limit) {
  // A window that is gone yields an empty optional, which equals no geometry, so this returns
  // false at the limit instead of throwing.
  return waitUntil([&] { return x_.geometry(window_) == expected; }, limit);
}

Point WindowDriver::onScreen(Point inWindow) {
  const Geometry now = geometry();
  return {now.x + inWindow.x, now.y + inWindow.y};
}

void WindowDriver::moveTo(Point inWindow) {
  x_.movePointer(onScreen(inWindow));
  pause(200ms);
}

void WindowDriver::click(Point inWindow, unsigned button) {
  moveTo(inWindow);
  x_.button(button, true);
  pause(30ms);
  x_.button(button, false);
}

void WindowDriver::doubleClick(Point inWindow) {
  moveTo(inWindow);
  for (int press = 0; press < 2; ++press) {
    x_.button(1, true);
    pause(20ms);
    x_.button(1, false);
    if (press == 0) pause(80ms);
  }
}

void WindowDriver::pressAndMove(unsigned button, Point from, Point delta) {
  // Taken once, before the press: the window may move during the drag, and recomputed points would
  // move along with it.
  const Point start = onScreen(from);
  x_.movePointer(start);
  pause(200ms);
  x_.button(button, true);
  pause(300ms);
  for (int step = 1; step <= 5; ++step) {
    x_.movePointer(along(start, delta, step, 5));
    pause(50ms);
  }
  pause(200ms);
  x_.button(button, false);
  pause(500ms);
}

bool WindowDriver::dragTo(Point from, Point delta, const Geometry& expected) {
  const Point start = onScreen(from);
  x_.movePointer(start);
  pause(200ms);
  x_.button(1, true);
  pause(300ms);
  for (int step = 1; step <= 5; ++step) {
    x_.movePointer(along(start, delta, step, 5));
    pause(50ms);
  }
  const Point end = along(start, delta, 1, 1);
  bool nudge = false;
  const bool arrived = waitUntil(
      [&] {
        if (x_.geometry(window_) == expected) return true;
        // Alternates between the end and one pixel beyond it, so motion events keep coming until
        // the window has caught up.
        nudge = !nudge;
        x_.movePointer(nudge ? Point{end.x + 1, end.y + 1} : end);
        return false;
      },
      15s, 150ms);
  // The last nudge may have left the pointer a pixel off, and releasing there could shift the
  // final geometry.
  x_.movePointer(end);
  pause(100ms);
  x_.button(1, false);
  return arrived && settlesAt(expected);
}

}  // namespace mirzu::e2e
