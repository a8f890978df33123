#include "shell/gtk/backend.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "platform/end_signals.hpp"
#include "shell/gtk/egl_drivers.hpp"
#include "shell/gtk/engine_processes.hpp"
#include "shell/gtk/graphics_facts.hpp"
#include "shell/gtk/main_window.hpp"

namespace mirzu::shell::gtk {
namespace {

// The display went away (the session ended): said once, then the same end as a close (0), at
// once: any clean-up would talk to the display that is gone, and Xlib allows nothing else from
// its handler.
constexpr char kDisplayLost[] = "Mirzu: the connection to the display was lost; ending\n";

[[noreturn]] void endForLostDisplay() {
  [[maybe_unused]] const auto written = write(STDERR_FILENO, kDisplayLost, sizeof kDisplayLost - 1);
  _exit(0);
}

int onDisplayLost(Display*) {
  endForLostDisplay();
}

// GDK ends the process with 1 when it reads a hang-up from the compositor (in its prepare or
// check step). This source, on the same socket and at a higher priority, is prepared and checked
// first in each iteration of the loop, and a higher-priority ready source keeps GDK's from being
// looked at in that iteration.
struct CompositorWatch {
  GSource source;
  int fd;
};

bool hungUp(int fd) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

GSourceFuncs kCompositorWatchFuncs{
    [](GSource* source, gint* timeout) -> gboolean {
      *timeout = -1;
      return hungUp(reinterpret_cast<CompositorWatch*>(source)->fd);
    },
    [](GSource* source) -> gboolean {
      return hungUp(reinterpret_cast<CompositorWatch*>(source)->fd);
    },
    [](GSource*, GSourceFunc, gpointer) -> gboolean { endForLostDisplay(); },
    nullptr,
    nullptr,
    nullptr};

GSource* watchCompositor(GdkDisplay* display) {
  const int fd = wl_display_get_fd(gdk_wayland_display_get_wl_display(display));
  GSource* source = g_source_new(&kCompositorWatchFuncs, sizeof(CompositorWatch));
  reinterpret_cast<CompositorWatch*>(source)->fd = fd;
  g_source_add_unix_fd(source, fd, static_cast<GIOCondition>(G_IO_HUP | G_IO_ERR));
  g_source_set_priority(source, G_PRIORITY_HIGH);
  g_source_attach(source, nullptr);
  return source;
}

gboolean onEndSignal(gpointer backend) {
  static_cast<GtkBackend*>(backend)->quitLoop(0);
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::expected<std::unique_ptr<Backend>, Failure> GtkBackend::open(ShellEvents& events) {
  // Chosen from the device tree, no display needed; the variables go into the environment
  // before GTK starts threads of its own or opens the display, and before any web context is made.
  const Compositing compositing = chooseCompositing(readGraphicsFacts());
  for (const StartVariable& variable : startVariablesFor(compositing)) {
    const std::string name(variable.name), value(variable.value);
    g_setenv(name.c_str(), value.c_str(), !variable.userValueStays);
  }
  if (compositing == Compositing::Software) keepEglDriversOutOfTheHost();
  if (!gtk_init_check(nullptr, nullptr)) {
    // Asked for Wayland alone: the compositor's name; else Xlib's own idea of the display.
    const char* backend = g_getenv("GDK_BACKEND");
    const bool waylandOnly = backend && g_strcmp0(backend, "wayland") == 0;
    const char* name = waylandOnly ? g_getenv("WAYLAND_DISPLAY") : XDisplayName(nullptr);
    std::string reason = "cannot open display";
    if (name && *name) reason += std::string(": ") + name;
    return failed(FailureCode::DisplayUnavailable, reason);
  }
  GdkDisplay* display = gdk_display_get_default();
  if (GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(onDisplayLost);
  auto backend = std::unique_ptr<GtkBackend>(new GtkBackend(events, compositing));
  if (GDK_IS_WAYLAND_DISPLAY(display)) backend->compositorWatch_.reset(watchCompositor(display));
  return std::unique_ptr<Backend>(std::move(backend));
}

GtkBackend::~GtkBackend() {
  // Windows of a loop that never ran go without reporting back.
  auto windows = std::move(windows_);
  windows.clear();
}

std::expected<WindowId, Failure> GtkBackend::createWindow(const WindowPlan& plan) {
  const WindowId id = nextId_++;
  auto window = std::make_unique<MainWindow>(*this, id);
  auto built = window->build(plan);
  if (!built.has_value()) return std::unexpected(built.error());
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
  // Noted since the program began: one that came during start-up ends the loop before anything
  // else runs.
  if (platform::endSignalNoted()) postToMain([this] { quitLoop(0); });
  postToMain(std::move(ready));
  looping_ = true;
  gtk_main();
  looping_ = false;
  // The end notices stay handled meanwhile: a second one does not cut the engine's writing short.
  endEngine();
  g_source_remove(term);
  g_source_remove(hangUp);
  g_source_remove(interrupt);
  return exitCode_;
}

void GtkBackend::endEngine() {
  auto engine = EngineProcesses::ofThisProgram();
  // Windows still open (an end notice) go without reporting back; with them go their web views
  // and contexts, and so the engine's hold on its processes.
  auto windows = std::move(windows_);
  windows.clear();
  // Released, the network process writes the pages' local storage and cookies, then ends.
  if (!engine.awaitEnd(kEngineEndLimit))
    events_.diagnostic("the web engine's processes had not ended when the program did");
}

void GtkBackend::quitLoop(int exitCode) {
  exitCode_ = exitCode;
  if (looping_ && gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace mirzu::shell::gtk

namespace mirzu::shell {

std::expected<std::unique_ptr<Backend>, Failure> createPlatformBackend(ShellEvents& events) {
  return gtk::GtkBackend::open(events);
}

}  // namespace mirzu::shell
