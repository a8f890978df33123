#include "shell/gtk/backend.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <csignal>

#include "platform/end_signals.hpp"
#include "shell/address.hpp"
#include "shell/gtk/graphics_facts.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/page_replies.hpp"
#include "url/url.hpp"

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

void onAssetScheme(WebKitURISchemeRequest* request, gpointer backend) {
  auto* self = static_cast<GtkBackend*>(backend);
  self->events().assetRequested(std::make_unique<SchemeAssetRequest>(request));
}

// A POST on the IPC scheme whose key passed, its body still to be read.
struct PendingIpc {
  GtkBackend* backend;
  WindowId window;
  Ref<WebKitURISchemeRequest> request;
  WireCall call;
  std::string sender;  // the sending document's origin, as the engine stamped it on the request
  Ref<GInputStream> body;
  std::string bytes;
};

void deliverIpc(std::unique_ptr<PendingIpc> pending) {
  MainWindow* window = pending->backend->windowById(pending->window);
  if (!window) {
    failSchemeRequest(pending->request.get(), "the window is gone");
    return;
  }
  // Judged by the document the window shows now; the core drops the request unless that is the
  // document which sent it.
  PageSender sender{window->documentUri(), std::move(pending->sender)};
  auto reply =
      std::make_unique<SchemePageReply>(pending->request.get(), url::originTextOf(sender.document));
  pending->backend->events().pageRequested(pending->window, std::move(pending->call),
                                           std::move(sender), std::move(reply));
}

// Reads the body a chunk at a time, never more than one byte past the limit.
void readIpcBody(std::unique_ptr<PendingIpc> pending);

void onIpcBodyChunk(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingIpc> pending(static_cast<PendingIpc*>(data));
  ErrorPtr error;
  GBytes* chunk = g_input_stream_read_bytes_finish(pending->body.get(), result, error.out());
  if (error.get() || !chunk) {
    if (chunk) g_bytes_unref(chunk);
    pending->backend->events().unreadableRequest("the body of an IPC request could not be read");
    failSchemeRequest(pending->request.get(), "unreadable body");
    return;
  }
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  if (size > 0) pending->bytes.append(bytes, size);
  g_bytes_unref(chunk);
  if (pending->bytes.size() > kMaxRequestBody) {
    pending->call.bodyTooLarge = true;
    pending->bytes.clear();
    deliverIpc(std::move(pending));
    return;
  }
  if (size == 0) {
    pending->call.args = std::move(pending->bytes);
    deliverIpc(std::move(pending));
    return;
  }
  readIpcBody(std::move(pending));
}

void readIpcBody(std::unique_ptr<PendingIpc> pending) {
  constexpr gsize kChunk = 16 * 1024;
  const gsize room = kMaxRequestBody + 1 - pending->bytes.size();
  GInputStream* body = pending->body.get();
  g_input_stream_read_bytes_async(body, room < kChunk ? room : kChunk, G_PRIORITY_DEFAULT, nullptr,
                                  onIpcBodyChunk, pending.release());
}

void onIpcScheme(WebKitURISchemeRequest* request, gpointer backend) {
  auto* self = static_cast<GtkBackend*>(backend);
  MainWindow* window = self->windowOf(webkit_uri_scheme_request_get_web_view(request));
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  auto command = commandFromIpcUrl(webkit_uri_scheme_request_get_uri(request));
  // Only the bridge's POST is a request; a navigation or a plain load of the scheme is not.
  const char* problem = !window                                     ? "it came from no window"
                        : !method || g_strcmp0(method, "POST") != 0 ? "it is not a POST"
                        : !command ? "its address names no readable command"
                                   : nullptr;
  if (problem) {
    self->events().unreadableRequest(std::string("an IPC request, as ") + problem);
    failSchemeRequest(request, "not a page request");
    return;
  }
  auto pending = std::make_unique<PendingIpc>();
  pending->backend = self;
  pending->window = window->id();
  pending->request = Ref<WebKitURISchemeRequest>::retain(request);
  pending->call.command = std::move(*command);
  const std::string keyHeader(kKeyHeader);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* key = soup_message_headers_get_one(headers, keyHeader.c_str()))
      pending->call.key = key;
    // Set by the engine for the document that made the request; no page can write it.
    if (const char* origin = soup_message_headers_get_one(headers, "Origin"))
      pending->sender = origin;
  }
  // The key is judged first: a request without the right one is dropped before its body is read.
  if (!self->events().admitsKey(pending->call)) {
    failSchemeRequest(request, "dropped");
    return;
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) {
    deliverIpc(std::move(pending));
    return;
  }
  pending->body = Ref<GInputStream>::adopt(body);
  readIpcBody(std::move(pending));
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

void GtkBackend::registerSchemes(WebKitWebContext* context) {
  const std::string assets(kAssetScheme);
  const std::string ipc(kIpcScheme);
  webkit_web_context_register_uri_scheme(context, assets.c_str(), onAssetScheme, this, nullptr);
  webkit_web_context_register_uri_scheme(context, ipc.c_str(), onIpcScheme, this, nullptr);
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
  // Noted since the program began: one that came during start-up ends the loop before anything
  // else runs.
  if (platform::endSignalNoted()) postToMain([this] { quitLoop(0); });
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
