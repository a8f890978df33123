#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <string>
#include <vector>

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

  Outcome<bool> build(const WindowSpec& plan);
  // Stops listening to the view; nothing reaches the shell after this.
  void disconnect();

  WebKitWebView* widget() const { return webView_; }
  WebKitUserContentManager* contentManager() const { return contentManager_.get(); }
  // The address of the document the web view shows now (committed), never one still loading.
  const std::string& documentUri() const { return documentUri_; }
  // Keeps a channel reply unanswered until the document it belongs to is gone (a bounded number).
  void holdUnanswered(WebKitScriptMessageReply* reply);
  static constexpr std::size_t kMostHeldReplies = 32;
  std::size_t heldReplies() const { return unanswered_.size(); }

 private:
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
  std::vector<WebKitScriptMessageReply*> unanswered_;
};

// Serves the asset and IPC schemes of `context` for the web views of `backend`.
void registerSchemes(WebKitWebContext* context, GtkBackend& backend);

}  // namespace mirzu::shell::gtk
