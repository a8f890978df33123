/*
 * Implements the Desktop interface on an X server that the object owns together with its one
 * connection to it. Queries and input go through the private x() to XConnection, the short ones
 * inline here. After shutDown() the object still exists but has no connection, so calls that need
 * one throw.
 */
#pragma once

#include <optional>

#include "desktop.hpp"
#include "virtual_display.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

// An Xvfb of the test's own with openbox (or no window manager), driven through Xlib and XTest.
class X11Desktop final : public Desktop {
 public:
  explicit X11Desktop(Options options);

  Kind kind() const override { return Kind::X11; }
  Environment appEnvironment(Environment base) const override;
  Geometry screen() override { return x().screen(); }
  std::optional<WindowId> findWindow(const std::string& title, pid_t process) override;
  std::optional<Geometry> geometry(WindowId window) override { return x().geometry(window); }
  std::optional<Shot> shot(WindowId window, int x, int y, int width, int height) override;
  std::optional<Shot> screenShot(int x, int y, int width, int height) override;
  using Desktop::shot;

  bool canMaximize() const override { return true; }
  bool canMinimize() const override { return true; }
  bool maximized(WindowId window) override;
  bool minimized(WindowId window) override;
  std::string describeState(WindowId window) override;
  // Returns once the request is sent; poll activeWindow() to learn whether it took effect.
  void activate(WindowId window) override { x().activate(window); }
  std::optional<WindowId> activeWindow() override { return x().activeWindow(); }
  bool pointerFree() override { return x().pointerFree(); }
  void requestSize(WindowId window, int width, int height) override;
  void closeByWindowManager(WindowId window) override;

  void movePointer(Point to) override { x().movePointer(to); }
  void button(unsigned number, bool down) override { x().button(number, down); }
  void chord(const std::vector<std::string>& modifiers, const std::string& keysymName) override {
    x().chord(modifiers, keysymName);
  }
  void holdingKeys(const std::vector<std::string>& modifiers,
                   const std::function<void()>& during) override;
  void shutDown() override;
  // Null after shutDown(), where x() would throw; the pointer is owned by this object and dies
  // with the connection.
  XConnection* x11() override { return connection_ ? &*connection_ : nullptr; }

  const std::string& displayName() const { return display_.name(); }

 private:
  XConnection& x();
  // Declared before connection_ on purpose: the server has to be up before the connection opens,
  // and members are destroyed in reverse, so the connection closes first.
  VirtualDisplay display_;
  std::optional<XConnection> connection_;
};

}  // namespace mirzu::e2e
