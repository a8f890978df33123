#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

namespace mirzu::shell::gtk {

// Shows a window only once its page has drawn its first finished frame, so that it never
// appears blank, in the wrong theme or half laid out. The engine draws nothing into a view that
// is not mapped, so the window is mapped from the start but with an empty shape: on the screen it
// is not there, while the page lays out and paints as in a visible window. The first-frame script
// reports by a request on the shell's own scheme (no page request, no key, no grant); the window
// then takes its full shape. Without that report the window shows anyway: at once when the page
// fails to load or its web process ends, `kPatienceMs` after the load has finished, and at the
// latest `kLastResortMs` after it was made.
class FirstPaintReveal {
 public:
  static constexpr guint kPatienceMs = 2000;
  static constexpr guint kLastResortMs = 10000;

  // Called once, when the window has its shape back; `early` names why it shows without the
  // page's report, and is empty when the page reported its frame.
  using Shown = std::function<void(std::string_view early)>;

  // Injects the first-frame script into the top document and listens on its scheme (registered
  // on the web view's context). Call before the page loads.
  FirstPaintReveal(GtkWindow* window, WebKitWebView* webView, WebKitUserContentManager* content,
                   const std::string& script, Shown shown);
  ~FirstPaintReveal();
  FirstPaintReveal(const FirstPaintReveal&) = delete;
  FirstPaintReveal& operator=(const FirstPaintReveal&) = delete;

  // Gives the window its empty shape; call once it is configured, before it is shown.
  void conceal();
  bool revealed() const { return revealed_; }
  // The page's report has come.
  void onFirstFrame();

 private:
  void reveal(std::string_view early);
  void stopTimer(guint& source);

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
  static void onWebProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean onPatienceOver(gpointer self);
  static gboolean onLastResort(gpointer self);

  GtkWindow* window_;
  WebKitWebView* webView_;
  Shown shown_;
  guint patience_ = 0;
  guint lastResort_ = 0;
  bool revealed_ = false;
};

}  // namespace mirzu::shell::gtk
