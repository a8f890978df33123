#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/backend.hpp"
#include "shell/gtk/gobject_ref.hpp"

namespace mirzu::shell::gtk {

class GtkBackend;

// The web view of one window: its profile and context, settings, the shell's scripts, the asset
// and IPC schemes, the fallback channel, and the document it shows.
class WebView {
 public:
  WebView(GtkBackend& backend, WindowId id);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  std::expected<void, Failure> build(const WindowPlan& plan);
  // Stops listening to the view; nothing reaches the shell after this.
  void disconnect();

  WebKitWebView* widget() const { return webView_; }
  WebKitUserContentManager* contentManager() const { return contentManager_.get(); }
  // The address of the document the web view shows now (committed), never one still loading.
  const std::string& documentUri() const { return documentUri_; }

 private:
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult*, gpointer self);
  static gboolean onDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                               gpointer self);
  static gboolean onDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                             gpointer self);
  static void onDragLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer self);
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onUriChanged(GObject*, GParamSpec*, gpointer self);
  static gboolean onChannelMessage(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self);

  GtkBackend& backend_;
  WindowId id_;
  WebKitWebView* webView_ = nullptr;  // owned by the window's widget tree once placed there
  Ref<WebKitWebContext> webContext_;
  Ref<WebKitUserContentManager> contentManager_;
  std::string documentUri_;
  NavigationLock navigation_;
  bool inspectorMenu_ = false;
};

// Serves the asset and IPC schemes of `context` for the web views of `backend`.
void registerSchemes(WebKitWebContext* context, GtkBackend& backend);

// The engine's web view on `context` (the default one when null), with `content` and `settings`
// (the engine's own when null). A function that does nothing else and is never inlined: what the
// engine leaves behind while it constructs a view has no other name in the leak checker's stacks
// (tests/sanitizers/lsan.supp).
[[gnu::noinline]] WebKitWebView* newEngineView(WebKitWebContext* context,
                                               WebKitUserContentManager* content,
                                               WebKitSettings* settings);

}  // namespace mirzu::shell::gtk
