#pragma once

#include <windows.h>

#include <memory>

#include "shell/failure.hpp"
#include "shell/win32/main_window.hpp"

namespace mirzu::shell::win32 {

// The resize frame over the page. The web view's own window fills the main window and takes the
// pointer everywhere on it, so the main window's hit test is never asked there: this almost
// transparent window, owned by the main window and shaped as a ring along its edges, takes the
// presses on the frame instead and hands them to the main window as presses on its border, so the
// system's own resizing runs. Shown only while the window can be resized (not maximized, not
// minimized); elsewhere the page gets every press.
class ResizeFrame {
 public:
  static std::expected<std::unique_ptr<ResizeFrame>, Failure> create(MainWindow& window,
                                                                     bool resizable);
  ~ResizeFrame();
  ResizeFrame(const ResizeFrame&) = delete;
  ResizeFrame& operator=(const ResizeFrame&) = delete;

  // Follows the main window's place, size, state and DPI.
  void windowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  HWND handle() const { return frame_; }

 private:
  ResizeFrame(MainWindow& window, bool resizable) : window_(window), resizable_(resizable) {}
  static LRESULT CALLBACK frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void follow();
  // The main window's hit-test code under the pointer.
  LRESULT codeAtCursor() const;

  MainWindow& window_;
  bool resizable_;
  HWND frame_ = nullptr;
};

}  // namespace mirzu::shell::win32
