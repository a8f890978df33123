/*
 * Drives application windows on an X display that the object holds itself, with openbox or without
 * a window manager. Calls go through x() to one XConnection, which reads window state from the
 * server and sends synthetic input. That connection depends on the running display, so it is
 * opened after it and closed before it; after shutDown() the methods that go through x() throw.
 */
#include "x11_desktop.hpp"

#include <ranges>
#include <stdexcept>

#include "wait.hpp"

namespace mirzu::e2e {

X11Desktop::X11Desktop(Options options)
    : display_(options.windowManager ? VirtualDisplay::WindowManager::Openbox
                                     : VirtualDisplay::WindowManager::Absent),
      connection_(std::in_place, display_.name(), [this] { return display_.aboutServer(); }) {
  // Only a scale of 1 is accepted; the check runs once the display and connection members exist,
  // so a throw here destroys them again.
  if (options.scale != 1) throw std::invalid_argument("the X11 rig has no scaled screen");
}

XConnection& X11Desktop::x() {
  if (!connection_) throw std::logic_error("the display is gone");
  return *connection_;
}

Environment X11Desktop::appEnvironment(Environment base) const {
  base.set("DISPLAY", display_.name()).unset("WAYLAND_DISPLAY").set("GDK_BACKEND", "x11");
  return base;
}

std::optional<WindowId> X11Desktop::findWindow(const std::string& title, pid_t process) {
  // A process may have several windows with this title; the first one found is taken, and no match
  // gives nullopt.
  const auto windows = x().viewableWindowsNamed(title, process);
  if (windows.empty()) return std::nullopt;
  return windows.front();
}

std::optional<Shot> X11Desktop::shot(WindowId window, int left, int top, int width, int height) {
  return x().shot(window, left, top, width, height);
}

std::optional<Shot> X11Desktop::screenShot(int left, int top, int width, int height) {
  return x().shot(x().root(), left, top, width, height);
}

bool X11Desktop::maximized(WindowId window) {
  return x().hasAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool X11Desktop::minimized(WindowId window) {
  // Both signs must agree: the hidden state and a WM_STATE of 3. A window without WM_STATE counts
  // as not minimized.
  if (!x().hasAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN")) return false;
  const auto wmState = x().numbers(window, "WM_STATE");
  return wmState && !wmState->empty() && (*wmState)[0] == 3;  // IconicState
}

std::string X11Desktop::describeState(WindowId window) {
  std::string text = "_NET_WM_STATE:";
  for (const auto& name : x().atomNames(window, "_NET_WM_STATE")) text += " " + name;
  return text;
}

void X11Desktop::requestSize(WindowId window, int width, int height) {
  x().requestSize(window, width, height);
}

void X11Desktop::closeByWindowManager(WindowId window) {
  // Alt+F4 is openbox's close: it acts on the active window.
  x().activate(window);
  // Activation is only a request, and the keys below go to whichever window is active, so they
  // must wait until this one is.
  if (!waitUntil([&] { return x().activeWindow() == window; }, 10s))
    throw std::runtime_error("the window manager did not activate the window");
  x().chord({"Alt_L"}, "F4");
}

void X11Desktop::holdingKeys(const std::vector<std::string>& modifiers,
                             const std::function<void()>& during) {
  for (const auto& modifier : modifiers) x().key(modifier, true);
  during();
  for (const auto& modifier : std::views::reverse(modifiers)) x().key(modifier, false);
}

void X11Desktop::shutDown() {
  // The client side closes first: Xlib ends the whole process by default when a server vanishes
  // under an open connection.
  connection_.reset();
  display_.shutDown();
}

}  // namespace mirzu::e2e
