#pragma once

#include <filesystem>
#include <optional>

#include "desktop.hpp"
#include "sway_ipc.hpp"
#include "temp_dir.hpp"
#include "virtual_pointer.hpp"

namespace mirzu::e2e {

// A headless sway of the test's own (software rendering, no input devices, its own runtime
// folder, run as an unprivileged account when the test runs as root, for sway refuses root), with
// the app's windows floating. Its IPC socket says where windows are; the test's virtual pointer,
// wtype and grim give the input and take the pictures. Everything it started ends with it.
class WaylandDesktop final : public Desktop {
 public:
  // The account the compositor runs as under root; scripts/install-deps makes it.
  static constexpr const char* kAccount = "mirzu-wayland";
  static constexpr int kWidth = 1920, kHeight = 1080;

  explicit WaylandDesktop(Options options);
  ~WaylandDesktop() override;

  Kind kind() const override { return Kind::Wayland; }
  Environment appEnvironment(Environment base) const override;
  Geometry screen() override;
  std::optional<WindowId> findWindow(const std::string& title, pid_t process) override;
  std::optional<Geometry> geometry(WindowId window) override;
  std::optional<Shot> shot(WindowId window, int x, int y, int width, int height) override;
  std::optional<Shot> screenShot(int x, int y, int width, int height) override;
  using Desktop::shot;
  // The screen at the output's own resolution (scale × logical pixels), in output pixels.
  std::optional<Shot> nativeScreenShot(const Geometry& logical);

  // sway keeps floating windows as they are: it answers maximize and minimize requests with the
  // window's unchanged state.
  bool canMaximize() const override { return false; }
  bool canMinimize() const override { return false; }
  bool maximized(WindowId window) override;
  bool minimized(WindowId) override { return false; }
  std::string describeState(WindowId window) override;
  void activate(WindowId window) override;
  std::optional<WindowId> activeWindow() override;
  // No client can grab the pointer; sway's own move or resize ends with the release.
  bool pointerFree() override { return true; }
  void requestSize(WindowId window, int width, int height) override;
  void closeByWindowManager(WindowId window) override;

  void movePointer(Point to) override;
  void button(unsigned number, bool down) override;
  void chord(const std::vector<std::string>& modifiers, const std::string& keysymName) override;
  void holdingKeys(const std::vector<std::string>& modifiers,
                   const std::function<void()>& during) override;
  void shutDown() override;

  int scale() const { return scale_; }

 private:
  // The virtual pointer, there from the compositor's start until the desktop is shut down.
  VirtualPointer& pointer();
  std::string command(const std::string& text);
  // `area` in logical pixels at `scale` output pixels each, the shot's top-left at `placed`.
  std::optional<Shot> grab(const Geometry& area, int scale, Point placed);
  void typeKeys(const std::vector<std::string>& arguments);
  Environment clientEnvironment() const;

  TempDir work_;
  std::filesystem::path runtime_;
  std::filesystem::path socket_;
  int scale_;
  SwayIpc ipc_;
  std::optional<ChildProcess> compositor_;
  std::optional<VirtualPointer> pointer_;
  int grabs_ = 0;
};

}  // namespace mirzu::e2e
