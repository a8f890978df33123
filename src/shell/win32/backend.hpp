#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "shell/backend.hpp"
#include "shell/win32/main_window.hpp"

namespace mirzu::shell::win32 {

// The Win32 backend: the message loop, the main windows, and the main thread's task queue. The
// web view joins each window once the runtime has been found (see createWindow).
class Win32Backend final : public Backend, private MainWindowEvents {
 public:
  // Makes the process DPI-aware per monitor (this runs on the main thread, after the Context has
  // been built) and creates the message-only window that carries posted tasks.
  static Outcome<std::unique_ptr<Win32Backend>> open(ShellEvents& events);
  ~Win32Backend() override;

  Outcome<WindowId> createWindow(const WindowSpec& plan) override;
  WindowControl* window(WindowId id) override;
  void postToMain(Task task) override;
  int runLoop(Task ready) override;
  void quitLoop(int exitCode) override;

  // The window alone, before and without its web view: what createWindow makes first. Tests of
  // the window use it directly, since no page can ask for anything without the web view.
  Outcome<WindowId> createBareWindow(const WindowSpec& plan);
  MainWindow* mainWindow(WindowId id);

 private:
  explicit Win32Backend(ShellEvents& events) : events_(events) {}
  static LRESULT CALLBACK taskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void runPostedTasks();
  void windowDestroyed(WindowId id) override;
  void sessionEnding() override;

  ShellEvents& events_;
  HWND taskWindow_ = nullptr;
  std::mutex queueLock_;
  std::deque<Task> queue_;  // guarded by queueLock_
  std::map<WindowId, std::unique_ptr<MainWindow>> windows_;
  WindowId nextId_ = 1;
};

}  // namespace mirzu::shell::win32
