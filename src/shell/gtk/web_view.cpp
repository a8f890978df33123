#include "shell/gtk/web_view.hpp"

#include <libsoup/soup.h>

#include <algorithm>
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

NavigationCause causeOf(WebKitNavigationType type) {
  switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationCause::Link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationCause::Form;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationCause::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationCause::Reload;
    default:
      return NavigationCause::Other;
  }
}

// A drag that began outside this web view: the page's own drags (a selection moved into a field)
// stay the engine's.
bool fromOutside(GtkWidget* webView, GdkDragContext* context) {
  return gtk_drag_get_source_widget(context) != webView;
}

void onAssetScheme(WebKitURISchemeRequest* request, gpointer backend) {
  auto* self = static_cast<GtkBackend*>(backend);
  self->events().assetRequested(std::make_unique<SchemeAssetRequest>(request));
}

// The document the window of `id` shows now; nothing once it is gone.
std::optional<std::string> documentOf(GtkBackend& backend, WindowId id) {
  MainWindow* window = backend.windowById(id);
  if (!window) return std::nullopt;
  return window->documentUri();
}

// A request on the IPC scheme: its body is the engine's stream, read a piece at a time.
class SchemeIncoming final : public IncomingRequest {
 public:
  SchemeIncoming(GtkBackend& backend, WindowId window, WebKitURISchemeRequest* request)
      : backend_(backend), window_(window), request_(Ref<WebKitURISchemeRequest>::retain(request)) {
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request))
      body_ = Ref<GInputStream>::adopt(body);
  }

  void readBody(std::size_t most, BodyPiece done) override {
    if (!body_) {
      done(std::string_view{});
      return;
    }
    struct Read {
      Ref<GInputStream> body;
      BodyPiece done;
    };
    auto* read = new Read{Ref<GInputStream>::retain(body_.get()), std::move(done)};
    g_input_stream_read_bytes_async(
        body_.get(), most, G_PRIORITY_DEFAULT, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Read> read(static_cast<Read*>(data));
          ErrorPtr error;
          GBytes* piece = g_input_stream_read_bytes_finish(read->body.get(), result, error.out());
          if (error.get() || !piece) {
            if (piece) g_bytes_unref(piece);
            read->done(std::nullopt);
            return;
          }
          gsize size = 0;
          const auto* bytes = static_cast<const char*>(g_bytes_get_data(piece, &size));
          read->done(std::string_view(bytes ? bytes : "", size));
          g_bytes_unref(piece);
        },
        read);
  }
  std::optional<std::string> document() override { return documentOf(backend_, window_); }
  std::unique_ptr<PageReply> reply(const std::string& allowedOrigin) override {
    return std::make_unique<SchemePageReply>(request_.get(), allowedOrigin);
  }

 private:
  GtkBackend& backend_;
  WindowId window_;
  Ref<WebKitURISchemeRequest> request_;
  Ref<GInputStream> body_;
};

void onIpcScheme(WebKitURISchemeRequest* request, gpointer backend) {
  auto* self = static_cast<GtkBackend*>(backend);
  MainWindow* window = self->windowOf(webkit_uri_scheme_request_get_web_view(request));
  const gchar* method = webkit_uri_scheme_request_get_http_method(request);
  std::optional<std::string> key;
  std::optional<std::string> requestId;
  std::string sender;
  const std::string keyHeader(kKeyHeader);
  const std::string idHeader(kRequestIdHeader);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* value = soup_message_headers_get_one(headers, keyHeader.c_str())) key = value;
    if (const char* value = soup_message_headers_get_one(headers, idHeader.c_str()))
      requestId = value;
    // Set by the engine for the document that made the request; no page can write it.
    if (const char* origin = soup_message_headers_get_one(headers, "Origin")) sender = origin;
  }
  auto head = ipcRequestHead(method ? method : "", webkit_uri_scheme_request_get_uri(request),
                             std::move(key), std::move(sender));
  head.requestId = std::move(requestId);
  const WindowId id = window ? window->id() : 0;
  self->events().pageRequested(window ? std::optional<WindowId>(id) : std::nullopt, PageRoute::Ipc,
                               std::move(head),
                               std::make_unique<SchemeIncoming>(*self, id, request));
}

// A member of a channel message that is a string of at most `most` UTF-16 units, converted only
// once its length is known to fit.
std::optional<std::string> shortString(JSCValue* message, const char* name, std::size_t most) {
  auto member = Ref<JSCValue>::adopt(jsc_value_object_get_property(message, name));
  if (!member || !jsc_value_is_string(member.get())) return std::nullopt;
  auto length = Ref<JSCValue>::adopt(jsc_value_object_get_property(member.get(), "length"));
  if (!length || !jsc_value_is_number(length.get()) ||
      jsc_value_to_double(length.get()) > static_cast<double>(most))
    return std::nullopt;
  CharPtr text(jsc_value_to_string(member.get()));
  return text.get() ? std::optional<std::string>(text.get()) : std::nullopt;
}

// A message of the fallback channel: {cmd, key, body, document, request}, all strings. Its body is
// converted only when it is asked for, after the key passed, and only when it can fit the limit.
class ChannelIncoming final : public IncomingRequest {
 public:
  ChannelIncoming(GtkBackend& backend, WindowId window, JSCValue* message,
                  WebKitScriptMessageReply* reply)
      : backend_(backend),
        window_(window),
        message_(Ref<JSCValue>::retain(message)),
        reply_(webkit_script_message_reply_ref(reply)) {}
  ~ChannelIncoming() override { webkit_script_message_reply_unref(reply_); }

  std::optional<std::size_t> knownBodySize() override {
    auto body = Ref<JSCValue>::adopt(jsc_value_object_get_property(message_.get(), "body"));
    if (!body || !jsc_value_is_string(body.get())) return 0;
    auto length = Ref<JSCValue>::adopt(jsc_value_object_get_property(body.get(), "length"));
    const double units = length ? jsc_value_to_double(length.get()) : 0;
    // Each UTF-16 unit takes at least one byte in UTF-8.
    if (units > static_cast<double>(kMaxRequestBody)) return static_cast<std::size_t>(units);
    return std::nullopt;
  }
  void readBody(std::size_t most, BodyPiece done) override {
    if (!converted_) {
      converted_ = true;
      body_ = shortString(message_.get(), "body", kMaxRequestBody).value_or("");
    }
    const std::size_t take = std::min(most, body_.size() - offset_);
    const std::string_view piece(body_.data() + offset_, take);
    offset_ += take;
    done(piece);
  }
  std::optional<std::string> document() override { return documentOf(backend_, window_); }
  std::unique_ptr<PageReply> reply(const std::string&) override {
    return std::make_unique<ChannelReply>(message_.get(), reply_);
  }

 private:
  GtkBackend& backend_;
  WindowId window_;
  Ref<JSCValue> message_;
  WebKitScriptMessageReply* reply_;
  bool converted_ = false;
  std::string body_;
  std::size_t offset_ = 0;
};

// Far more than any command or address the bridge sends; the rest is not converted at all.
constexpr std::size_t kLongestHeadMember = 4096;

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
}

void WebView::disconnect() {
  if (webView_) g_signal_handlers_disconnect_by_data(webView_, this);
  if (contentManager_) g_signal_handlers_disconnect_by_data(contentManager_.get(), this);
}

std::expected<void, Failure> WebView::build(const WindowPlan& plan) {
  const auto& config = *plan.config;
  navigation_ = plan.navigation;
  inspectorMenu_ = plan.developerTools;
  Ref<WebKitWebsiteDataManager> data;
  if (plan.profile.ephemeral) {
    data = Ref<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  } else {
    data = Ref<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", plan.profile.data.c_str(),
        "base-cache-directory", plan.profile.cache.c_str(), nullptr)));
  }
  if (!data)
    return failed(FailureCode::WebViewUnavailable, "the web view's profile could not be opened");
  if (config.proxyUrl) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(config.proxyUrl->c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data.get(),
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  }

  webContext_ =
      Ref<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!webContext_)
    return failed(FailureCode::WebViewUnavailable, "the web view's context could not be created");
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

  webView_ = newEngineView(webContext_.get(), contentManager_.get(), settings);
  g_object_unref(settings);
  if (!webView_)
    return failed(FailureCode::WebViewUnavailable, "the web view could not be created");

  if (config.backgroundColor) {
    const GdkRGBA colour = toGdk(*config.backgroundColor);
    webkit_web_view_set_background_color(webView_, &colour);
  }
  // Drops are the shell's: none reaches the page, as a navigation or as dropped files. Without
  // the shell's handling the window is no drop target at all.
  if (config.dragDropEnabled) {
    g_signal_connect(webView_, "drag-motion", G_CALLBACK(onDragMotion), this);
    g_signal_connect(webView_, "drag-drop", G_CALLBACK(onDragDrop), this);
    g_signal_connect(webView_, "drag-leave", G_CALLBACK(onDragLeave), this);
  } else {
    gtk_drag_dest_unset(GTK_WIDGET(webView_));
  }
  g_signal_connect(webView_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
  g_signal_connect(webView_, "context-menu", G_CALLBACK(onContextMenu), this);

  g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
  g_signal_connect(webView_, "notify::uri", G_CALLBACK(onUriChanged), this);
  return {};
}

gboolean WebView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const gchar* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string address = target ? target : "";
  // A new window is never made; the document may only move as the lock allows. The engine does
  // not say which frame a navigation is for, so a sub-frame's is judged as the top document's: a
  // frame of another document stays empty (the app has none; its policy admits only its own
  // origin anyway).
  const bool allowed =
      type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      allowsNavigation(view->navigation_, view->documentUri_, address,
                       causeOf(webkit_navigation_action_get_navigation_type(action)));
  if (allowed) return FALSE;
  webkit_policy_decision_ignore(decision);
  view->backend_.events().navigationRefused(address);
  return TRUE;
}

gboolean WebView::onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                WebKitHitTestResult*, gpointer self) {
  auto* view = static_cast<WebView*>(self);
  if (!view->inspectorMenu_) return TRUE;
  // With the inspector on, its own entry alone: the browser's (back, reload, open link) are not
  // the app's.
  GList* items = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* at = items; at; at = at->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(at->data);
    if (webkit_context_menu_item_get_stock_action(item) !=
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)
      webkit_context_menu_remove(menu, item);
  }
  g_list_free(items);
  return webkit_context_menu_get_n_items(menu) == 0;
}

gboolean WebView::onDragMotion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                               gpointer) {
  if (!fromOutside(widget, context)) return FALSE;
  // The shell takes the drop and does nothing with it: the pointer says so.
  gdk_drag_status(context, GdkDragAction(0), time);
  return TRUE;
}

gboolean WebView::onDragDrop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                             gpointer) {
  if (!fromOutside(widget, context)) return FALSE;
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

void WebView::onDragLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer) {
  // The engine never saw this drag enter, so it hears nothing of it leaving either.
  if (fromOutside(widget, context)) g_signal_stop_emission_by_name(widget, "drag-leave");
}

void WebView::onLoadChanged(WebKitWebView* webView, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* view = static_cast<WebView*>(self);
  const gchar* uri = webkit_web_view_get_uri(webView);
  view->documentUri_ = uri ? uri : "";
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
  RequestHead head;
  if (jsc_value_is_object(value)) {
    head.command = shortString(value, "cmd", kLongestHeadMember);
    head.key = shortString(value, "key", kLongestHeadMember);
    // The shell's own script world names the sending document; the message is judged by the
    // document the window shows now, so the two must agree.
    head.sender = shortString(value, "document", kLongestHeadMember).value_or("");
    head.requestId = shortString(value, "request", kLongestHeadMember);
  }
  if (!head.command) head.unreadable = "it is no request of the bridge";
  view->backend_.events().pageRequested(
      view->id_, PageRoute::Channel, std::move(head),
      std::make_unique<ChannelIncoming>(view->backend_, view->id_, value, reply));
  return TRUE;
}

WebKitWebView* newEngineView(WebKitWebContext* context, WebKitUserContentManager* content,
                             WebKitSettings* settings) {
  const char* names[3];
  GValue values[3] = {G_VALUE_INIT, G_VALUE_INIT, G_VALUE_INIT};
  guint count = 0;
  const auto add = [&](const char* name, GType type, gpointer object) {
    if (!object) return;
    names[count] = name;
    g_value_init(&values[count], type);
    g_value_set_object(&values[count], object);
    ++count;
  };
  add("web-context", WEBKIT_TYPE_WEB_CONTEXT, context);
  add("user-content-manager", WEBKIT_TYPE_USER_CONTENT_MANAGER, content);
  add("settings", WEBKIT_TYPE_SETTINGS, settings);
  GObject* made = g_object_new_with_properties(WEBKIT_TYPE_WEB_VIEW, count, names, values);
  for (guint i = 0; i < count; ++i) g_value_unset(&values[i]);
  return WEBKIT_WEB_VIEW(made);
}

}  // namespace mirzu::shell::gtk
