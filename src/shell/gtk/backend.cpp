#include "shell/gtk/backend.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>

#include "shell/gtk/graphics_facts.hpp"
#include "shell/gtk/main_window.hpp"

namespace mirzu::shell::gtk {
namespace {

// The display went away (the session ended): end at once, as on the system's end notice. Xlib
// allows nothing else from this handler.
int onDisplayLost(Display*) {
  _exit(0);
}

gboolean onEndSignal(gpointer backend) {
  static_cast<GtkBackend*>(backend)->quitLoop(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

Outcome<std::unique_ptr<Backend>> GtkBackend::open(ShellEvents& events) {
  if (!gtk_init_check(nullptr, nullptr)) {
    // Xlib's own idea of the display it was asked to open.
    const char* name = XDisplayName(nullptr);
    std::string reason = "cannot open display";
    if (name && *name) reason += std::string(": ") + name;
    return Failure{reason};
  }
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(onDisplayLost);
  return std::unique_ptr<Backend>(new GtkBackend(events, chooseCompositing(readGraphicsFacts())));
}

GtkBackend::~GtkBackend() {
  // Windows still open when the loop ended (a signal) go without reporting back.
  auto windows = std::move(windows_);
  windows.clear();
}

Outcome<WindowId> GtkBackend::createWindow(const WindowSpec& plan) {
  const WindowId id = nextId_++;
  auto window = std::make_unique<MainWindow>(*this, id);
  auto built = window->build(plan);
  if (!built.ok()) return Failure{built.error().reason};
  windows_.emplace(id, std::move(window));
  return id;
}

WindowControl* GtkBackend::window(WindowId id) {
  return windowById(id);
}

MainWindow* GtkBackend::windowById(WindowId id) {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

MainWindow* GtkBackend::windowOf(WebKitWebView* webView) {
  for (auto& [id, window] : windows_)
    if (window->webView() == webView) return window.get();
  return nullptr;
}

void GtkBackend::windowGone(WindowId id) {
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  auto window = std::move(found->second);
  windows_.erase(found);
  window.reset();
  events_.windowDestroyed(id);
}

void GtkBackend::postToMain(Task task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

int GtkBackend::runLoop(Task ready) {
  // The session's end notices: sign-out and shutdown end the program with 0 at once.
  const guint term = g_unix_signal_add(SIGTERM, onEndSignal, this);
  const guint hangUp = g_unix_signal_add(SIGHUP, onEndSignal, this);
  // Ctrl+C in a terminal ends the program as cleanly as the session's notices do.
  const guint interrupt = g_unix_signal_add(SIGINT, onEndSignal, this);
  postToMain(std::move(ready));
  looping_ = true;
  gtk_main();
  looping_ = false;
  g_source_remove(term);
  g_source_remove(hangUp);
  g_source_remove(interrupt);
  return exitCode_;
}

void GtkBackend::quitLoop(int exitCode) {
  exitCode_ = exitCode;
  if (looping_ && gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace mirzu::shell::gtk

namespace mirzu::shell {

Outcome<std::unique_ptr<Backend>> createPlatformBackend(ShellEvents& events) {
  return gtk::GtkBackend::open(events);
}

}  // namespace mirzu::shell
