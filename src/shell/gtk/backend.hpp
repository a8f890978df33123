#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <map>
#include <memory>

#include "shell/backend.hpp"
#include "shell/gtk/compositing_mode.hpp"

namespace mirzu::shell::gtk {

class MainWindow;

// How long the program waits at its end for the engine's processes to write what they hold and
// end; they take a few tens of milliseconds, a second on a loaded machine.
inline constexpr std::chrono::milliseconds kEngineEndLimit{5000};

// The GTK 3 + WebKitGTK backend: the event loop, the windows with their web views, the asset and
// IPC schemes and the message channel.
class GtkBackend final : public Backend {
 public:
  // Opens the display; a failure says which display could not be opened.
  static std::expected<std::unique_ptr<Backend>, Failure> open(ShellEvents& events);
  ~GtkBackend() override;

  std::expected<WindowId, Failure> createWindow(const WindowPlan& plan) override;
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

  // Closes what is left and waits for the engine's processes, so that what a page stored just
  // before the end is on disk when the program has ended.
  void endEngine();

  ShellEvents& events_;
  Compositing compositing_;
  struct SourceDestroy {
    void operator()(GSource* source) const {
      g_source_destroy(source);
      g_source_unref(source);
    }
  };

  std::map<WindowId, std::unique_ptr<MainWindow>> windows_;
  // On Wayland: ends the program cleanly when the compositor goes away.
  std::unique_ptr<GSource, SourceDestroy> compositorWatch_;
  WindowId nextId_ = 1;
  int exitCode_ = 0;
  bool looping_ = false;
};

}  // namespace mirzu::shell::gtk
