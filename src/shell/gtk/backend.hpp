#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "shell/backend.hpp"
#include "shell/gtk/compositing_mode.hpp"

namespace mirzu::shell::gtk {

class MainWindow;

// The GTK 3 + WebKitGTK backend: the event loop, the windows with their web views, the asset and
// IPC schemes and the message channel.
class GtkBackend final : public Backend {
 public:
  // Opens the display; a failure says which display could not be opened.
  static Outcome<std::unique_ptr<Backend>> open(ShellEvents& events);
  ~GtkBackend() override;

  Outcome<WindowId> createWindow(const WindowSpec& plan) override;
  WindowControl* window(WindowId id) override;
  void postToMain(Task task) override;
  int runLoop(Task ready) override;
  void quitLoop(int exitCode) override;

  // Called by the windows and the scheme handlers.
  ShellEvents& events() { return events_; }
  MainWindow* windowOf(WebKitWebView* webView);
  MainWindow* windowById(WindowId id);
  void windowGone(WindowId id);
  // Chosen once for the machine when the display opens.
  Compositing compositing() const { return compositing_; }

 private:
  GtkBackend(ShellEvents& events, Compositing compositing)
      : events_(events), compositing_(compositing) {}

  ShellEvents& events_;
  Compositing compositing_;
  std::map<WindowId, std::unique_ptr<MainWindow>> windows_;
  WindowId nextId_ = 1;
  int exitCode_ = 0;
  bool looping_ = false;
};

}  // namespace mirzu::shell::gtk
