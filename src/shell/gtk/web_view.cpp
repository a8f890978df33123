#include "shell/gtk/web_view.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "shell/address.hpp"
#include "shell/gtk/backend.hpp"
#include "shell/gtk/compositing_mode.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/gtk/page_replies.hpp"
#include "url/url.hpp"

namespace mirzu::shell::gtk {
namespace {

GdkRGBA toGdk(const config::Rgba& colour) {
  return GdkRGBA{colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                 colour.alpha / 255.0};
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

void registerSchemes(WebKitWebContext* context, GtkBackend& backend) {
  const std::string assets(kAssetScheme);
  const std::string ipc(kIpcScheme);
  webkit_web_context_register_uri_scheme(context, assets.c_str(), onAssetScheme, &backend, nullptr);
  webkit_web_context_register_uri_scheme(context, ipc.c_str(), onIpcScheme, &backend, nullptr);
}

WebView::WebView(GtkBackend& backend, WindowId id) : backend_(backend), id_(id) {}

WebView::~WebView() {
  disconnect();
  for (auto* reply : unanswered_) webkit_script_message_reply_unref(reply);
}

void WebView::disconnect() {
  if (webView_) g_signal_handlers_disconnect_by_data(webView_, this);
  if (contentManager_) g_signal_handlers_disconnect_by_data(contentManager_.get(), this);
}

Outcome<bool> WebView::build(const WindowSpec& plan) {
  const auto& config = *plan.config;
  Ref<WebKitWebsiteDataManager> data;
  if (plan.profile.ephemeral) {
    data = Ref<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  } else {
    data = Ref<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", plan.profile.data.c_str(),
        "base-cache-directory", plan.profile.cache.c_str(), nullptr)));
  }
  if (!data) return Failure{"the web view's profile could not be opened"};
  if (config.proxyUrl) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(config.proxyUrl->c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data.get(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }

  webContext_ =
      Ref<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!webContext_) return Failure{"the web view's context could not be created"};
  registerSchemes(webContext_.get(), backend_);

  contentManager_ = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The top document only: a sub-frame gets neither the bridge nor the key. The channel's end
  // runs in the shell's own script world, where no page script and no sub-frame can reach it.
  const std::string world(kShellScriptWorld);
  const struct {
    const std::string* source;
    const char* world;
  } scripts[] = {{&plan.bridgeScript, nullptr},
                 {&plan.dragRegionScript, nullptr},
                 {&plan.channelRelayScript, world.c_str()}};
  for (const auto& [source, worldName] : scripts) {
    WebKitUserScript* script =
        worldName
            ? webkit_user_script_new_for_world(
                  source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, worldName, nullptr, nullptr)
            : webkit_user_script_new(source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(contentManager_.get(), script);
    webkit_user_script_unref(script);
  }
  const std::string channelName(kChannelName);
  webkit_user_content_manager_register_script_message_handler_with_reply(
      contentManager_.get(), channelName.c_str(), world.c_str());
  const std::string signal = "script-message-with-reply-received::" + channelName;
  g_signal_connect(contentManager_.get(), signal.c_str(), G_CALLBACK(onChannelMessage), this);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, plan.developerTools);
  webkit_settings_set_enable_javascript(settings, !config.javascriptDisabled);
  if (config.userAgent) webkit_settings_set_user_agent(settings, config.userAgent->c_str());
  if (backend_.compositing() == Compositing::Software) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  webView_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext_.get(),
                                          "user-content-manager", contentManager_.get(), "settings",
                                          settings, nullptr));
  g_object_unref(settings);
  if (!webView_) return Failure{"the web view could not be created"};

  if (config.backgroundColor) {
    const GdkRGBA colour = toGdk(*config.backgroundColor);
    webkit_web_view_set_background_color(webView_, &colour);
  }
  if (!config.dragDropEnabled) gtk_drag_dest_unset(GTK_WIDGET(webView_));

  g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(webView_, "notify::uri", G_CALLBACK(onUriChanged), this);
  return true;
}

void WebView::holdUnanswered(WebKitScriptMessageReply* reply) {
  // Beyond a few, a dropped message is let go: its promise then settles with no value, which
  // tells the page nothing about why.
  if (unanswered_.size() >= kMostHeldReplies) return;
  unanswered_.push_back(webkit_script_message_reply_ref(reply));
}

void WebView::onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* view = static_cast<WebView*>(self);
  const gchar* uri = webkit_web_view_get_uri(webView);
  view->documentUri_ = uri ? uri : "";
  // Requests the old document left unanswered go with it.
  for (auto* reply : view->unanswered_) webkit_script_message_reply_unref(reply);
  view->unanswered_.clear();
}

void WebView::onUriChanged(GObject*, GParamSpec*, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  const gchar* uri = webkit_web_view_get_uri(view->webView_);
  if (!uri) return;
  // A navigation inside the document (fragment, history state) keeps its origin; the address of a
  // load still in progress does not count until it commits.
  const auto current = url::originOf(view->documentUri_);
  if (current && current == url::originOf(uri)) view->documentUri_ = uri;
}

gboolean WebView::onChannelMessage(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  CharPtr json(jsc_value_to_json(value, 0));
  auto call = json.get() ? parseChannelMessage(json.get()) : std::nullopt;
  auto pending = std::make_unique<ChannelReply>(view->backend_, view->id_, value, reply);
  if (!call) {
    view->backend_.events().unreadableRequest(
        "a message on the fallback channel could not be read");
    pending->abandon();
    return TRUE;
  }
  // The shell's own script world names the sending document; the message is judged by the
  // document the window shows now, so the two must agree.
  PageSender sender{view->documentUri_, call->senderDocument.value_or("")};
  view->backend_.events().pageRequested(view->id_, std::move(*call), std::move(sender),
                                        std::move(pending));
  return TRUE;
}

}  // namespace mirzu::shell::gtk
