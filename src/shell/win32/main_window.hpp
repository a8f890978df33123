#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "shell/backend.hpp"
#include "shell/window_scale.hpp"

namespace mirzu::shell::win32 {

// What a main window reports to its backend, on the main thread.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // The window is destroyed; nothing of it may be used after this.
  virtual void windowDestroyed(WindowId id) = 0;
  // The user signs out or the system shuts down.
  virtual void sessionEnding() = 0;
};

// What fills a main window's client area and follows the window (the web view). It hears each
// of the window's messages before the window handles it, and goes when the window is destroyed.
class WindowContent {
 public:
  virtual ~WindowContent() = default;
  virtual void windowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The window pixels the content draws one CSS pixel with (the DPI's scale times the user's text
  // scale); 0 when it cannot tell.
  virtual double pageScale() const { return 0; }
};

// The frameless top-level window: popup with a thick frame, no system frame drawn, resize
// handles along every edge and corner, limits kept, and the page's chrome everywhere else.
class MainWindow final : public WindowControl {
 public:
  // The window class of every main window (the shell's default class name).
  static constexpr const wchar_t* kClassName = L"MirzuMainWindow";

  // Makes the window, not yet shown. A failure says which step gave up.
  static std::expected<std::unique_ptr<MainWindow>, Failure> create(const WindowPlan& plan,
                                                                    WindowId id,
                                                                    MainWindowEvents& events);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  WindowId id() const { return id_; }
  // Gives the window its content, kept until the window is destroyed.
  void attach(std::unique_ptr<WindowContent> content) { content_ = std::move(content); }
  // Shows the window as its configuration asks (visible, focused, maximized).
  void show();
  // The WM_NCHITTEST answer for a point on the screen; a web view filling the window asks it so
  // that the resize frame reaches over the page.
  LRESULT hitTest(POINT onScreen) const;

  void minimize() override;
  bool isMaximized() const override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  // Posts the move's start to the window's loop and returns at once.
  void beginMoveDrag() override;

 private:
  MainWindow(const WindowPlan& plan, WindowId id, MainWindowEvents& events);
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  UINT dpi() const;
  void keepLimits(MINMAXINFO& limits) const;
  void startMove();
  // The sizes for the content's page scale, in window pixels (the DPI's scale alone without one).
  WindowSizes currentSizes() const;
  // The big and the small class icon at the sizes of `dpi`: the icon group's own images, or the
  // given image scaled where the executable has no icon group.
  void setIcons(UINT dpi);

  const config::WindowConfig& config_;
  WindowId id_;
  MainWindowEvents& events_;
  HWND window_ = nullptr;
  HBRUSH background_ = nullptr;
  const config::RgbaImage* fallbackIcon_ = nullptr;  // the plan's, which outlives the window
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::unique_ptr<WindowContent> content_;
};

}  // namespace mirzu::shell::win32
