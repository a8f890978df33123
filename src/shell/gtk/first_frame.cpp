#include "shell/gtk/first_frame.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include "shell/injected_scripts.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell::gtk {
namespace {

// Where a web view keeps its reveal and a web context the mark of its scheme, for the scheme's
// handler to find them.
constexpr const char* kRevealKey = "mirzu-first-paint-reveal";
constexpr const char* kSchemeKey = "mirzu-first-frame-scheme";

// A report on the first-frame scheme: the reveal of the web view that sent it, if it still waits.
// The request itself is refused; nothing in the page waits for an answer.
void onReport(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* reveal = view
                     ? static_cast<FirstPaintReveal*>(g_object_get_data(G_OBJECT(view), kRevealKey))
                     : nullptr;
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "noted");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
  if (reveal) reveal->onFirstFrame();
}

// The window's shape on the X server, set behind GDK's back: GDK would clip its own drawing to
// a shape it knew of, and an accelerated web view waits for each frame to be drawn before it
// makes the next. The server drops what falls outside, so the page goes on painting unseen.
bool setServerShape(GtkWindow* window, bool empty) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (!surface || !GDK_IS_X11_WINDOW(surface)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(surface);
  const ::Window id = GDK_WINDOW_XID(surface);
  int eventBase = 0, errorBase = 0;
  if (!XShapeQueryExtension(display, &eventBase, &errorBase)) return false;
  if (empty)
    XShapeCombineRectangles(display, id, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  else
    XShapeCombineMask(display, id, ShapeBounding, 0, 0, None, ShapeSet);
  return true;
}

}  // namespace

FirstPaintReveal::FirstPaintReveal(GtkWindow* window, WebKitWebView* webView,
                                   WebKitUserContentManager* content, const std::string& script,
                                   Shown shown)
    : window_(window), webView_(webView), shown_(std::move(shown)) {
  // The top document only, and in the shell's own script world: neither a page script nor a
  // frame inside the page can reach it. (The page's policy keeps its own scripts from requests on
  // the scheme, and a request could only show the window a little earlier.)
  const std::string world(kShellScriptWorld);
  WebKitUserScript* user = webkit_user_script_new_for_world(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user);
  webkit_user_script_unref(user);
  // Once per web context: its schemes cannot be taken back, and its web views share them.
  WebKitWebContext* context = webkit_web_view_get_context(webView_);
  if (!g_object_get_data(G_OBJECT(context), kSchemeKey)) {
    const std::string scheme(kFirstFrameScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), onReport, nullptr, nullptr);
    g_object_set_data(G_OBJECT(context), kSchemeKey, GINT_TO_POINTER(1));
  }
  g_object_set_data(G_OBJECT(webView_), kRevealKey, this);
  g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(webView_, "load-failed", G_CALLBACK(onLoadFailed), this);
  g_signal_connect(webView_, "web-process-terminated", G_CALLBACK(onWebProcessGone), this);
}

void FirstPaintReveal::conceal() {
  // An empty shape: mapped, painted into, but nowhere on the screen and no target for the pointer.
  // Where there is no such shape (not X11) the window shows as it is made.
  gtk_widget_realize(GTK_WIDGET(window_));
  if (!setServerShape(window_, true)) {
    revealed_ = true;
    return;
  }
  lastResort_ = g_timeout_add(kLastResortMs, onLastResort, this);
}

FirstPaintReveal::~FirstPaintReveal() {
  stopTimer(patience_);
  stopTimer(lastResort_);
  g_signal_handlers_disconnect_by_data(webView_, this);
  g_object_set_data(G_OBJECT(webView_), kRevealKey, nullptr);
}

void FirstPaintReveal::stopTimer(guint& source) {
  if (source) g_source_remove(source);
  source = 0;
}

void FirstPaintReveal::reveal(std::string_view early) {
  if (revealed_) return;
  revealed_ = true;
  stopTimer(patience_);
  stopTimer(lastResort_);
  setServerShape(window_, false);
  shown_(early);
}

void FirstPaintReveal::onFirstFrame() {
  reveal({});
}

void FirstPaintReveal::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* reveal = static_cast<FirstPaintReveal*>(self);
  if (event != WEBKIT_LOAD_FINISHED || reveal->revealed_ || reveal->patience_) return;
  reveal->patience_ = g_timeout_add(kPatienceMs, onPatienceOver, reveal);
}

gboolean FirstPaintReveal::onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                        gpointer self) {
  static_cast<FirstPaintReveal*>(self)->reveal("the page failed to load");
  return FALSE;
}

void FirstPaintReveal::onWebProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self) {
  static_cast<FirstPaintReveal*>(self)->reveal("the page's web process ended");
}

gboolean FirstPaintReveal::onPatienceOver(gpointer self) {
  auto* reveal = static_cast<FirstPaintReveal*>(self);
  reveal->patience_ = 0;
  reveal->reveal("no first frame 2 s after the page loaded");
  return G_SOURCE_REMOVE;
}

gboolean FirstPaintReveal::onLastResort(gpointer self) {
  auto* reveal = static_cast<FirstPaintReveal*>(self);
  reveal->lastResort_ = 0;
  reveal->reveal("no first frame 10 s after the window was made");
  return G_SOURCE_REMOVE;
}

}  // namespace mirzu::shell::gtk
