#include "shell/gtk/window_state.hpp"

#include <libsoup/soup.h>

#include <utility>

#include "shell/gtk/page_replies.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/injected_scripts.hpp"
#include "shell/window_state_query.hpp"

namespace mirzu::shell::gtk {
namespace {

// Where a web view keeps its answers and a web context the mark of the scheme, for the scheme's
// handler to find them.
constexpr const char* kAnswersKey = "mirzu-window-state-answers";
constexpr const char* kSchemeKey = "mirzu-window-state-scheme";

void onQuestion(WebKitURISchemeRequest* request, gpointer) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  auto* answers =
      view ? static_cast<WindowStateAnswers*>(g_object_get_data(G_OBJECT(view), kAnswersKey))
           : nullptr;
  if (!answers) {
    failSchemeRequest(request, "no window answers here");
    return;
  }
  answers->asked(request);
}

void answer(WebKitURISchemeRequest* request, const std::string& sender, bool maximized) {
  // Read by the script across origins; never kept, as the next answer may differ.
  finishSchemeRequest(request, 200,
                      {{"Access-Control-Allow-Origin", sender},
                       {"Cache-Control", "no-store"},
                       {"Content-Type", "text/plain"}},
                      windowStateText(maximized));
}

}  // namespace

WindowStateAnswers::WindowStateAnswers(const WebView& view, WebKitUserContentManager* content,
                                       const std::string& script,
                                       std::vector<std::string> appOrigins)
    : view_(view), appOrigins_(std::move(appOrigins)) {
  // The top document only, in the shell's own script world: neither a page script nor a frame
  // inside the page can reach it. (The page's policy keeps its own scripts from the scheme.)
  const std::string world(kShellScriptWorld);
  WebKitUserScript* user = webkit_user_script_new_for_world(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user);
  webkit_user_script_unref(user);
  // Once per web context: its schemes cannot be taken back, and its web views share them.
  WebKitWebView* webView = view_.widget();
  WebKitWebContext* context = webkit_web_view_get_context(webView);
  if (!g_object_get_data(G_OBJECT(context), kSchemeKey)) {
    const std::string scheme(kWindowStateScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), onQuestion, nullptr, nullptr);
    g_object_set_data(G_OBJECT(context), kSchemeKey, GINT_TO_POINTER(1));
  }
  g_object_set_data(G_OBJECT(webView), kAnswersKey, this);
  g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadChanged), this);
}

WindowStateAnswers::~WindowStateAnswers() {
  if (WebKitWebView* webView = view_.widget()) {
    g_signal_handlers_disconnect_by_data(webView, this);
    g_object_set_data(G_OBJECT(webView), kAnswersKey, nullptr);
  }
  refuseHeld();
}

void WindowStateAnswers::asked(WebKitURISchemeRequest* request) {
  const std::optional<bool> believed =
      believedMaximized(webkit_uri_scheme_request_get_uri(request));
  std::string sender;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    // Set by the engine for the document that made the request; no page can write it.
    if (const char* origin = soup_message_headers_get_one(headers, "Origin")) sender = origin;
  }
  if (!believed || !mayAskWindowState(sender, view_.documentUri(), appOrigins_)) {
    failSchemeRequest(request, "refused");
    return;
  }
  if (*believed != maximized_) {
    answer(request, sender, maximized_);
    return;
  }
  if (held_.size() >= kMostHeld) {
    failSchemeRequest(request, "too many questions");
    return;
  }
  held_.push_back({Ref<WebKitURISchemeRequest>::retain(request), *believed, std::move(sender)});
}

void WindowStateAnswers::changed(bool maximized) {
  maximized_ = maximized;
  std::vector<Question> waiting;
  for (Question& question : std::exchange(held_, {})) {
    if (question.believed != maximized_)
      answer(question.request.get(), question.sender, maximized_);
    else
      waiting.push_back(std::move(question));
  }
  held_ = std::move(waiting);
}

void WindowStateAnswers::refuseHeld() {
  for (Question& question : std::exchange(held_, {}))
    failSchemeRequest(question.request.get(), "the document went");
}

void WindowStateAnswers::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  // The questions of a document that has gone go with it.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<WindowStateAnswers*>(self)->refuseHeld();
}

}  // namespace mirzu::shell::gtk
