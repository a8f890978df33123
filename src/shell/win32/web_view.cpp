#include "shell/win32/web_view.hpp"

#include <objbase.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <optional>

#include "platform/wide_text_windows.hpp"
#include "shell/address.hpp"
#include "shell/win32/com/handler.hpp"
#include "shell/win32/com/hresult_text.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/win32/page_replies.hpp"
#include "shell/win32/profile.hpp"
#include "shell/win32/resize_frame.hpp"
#include "shell/win32/zoom_keys.hpp"
#include "shell/window_state_notice.hpp"
#include "url/url.hpp"

namespace mirzu::shell::win32 {
namespace {

using namespace api;

// A step of the control that finishes later, from the message loop.
template <typename T>
struct Completion {
  bool done = false;
  HRESULT result = E_PENDING;
  ComPtr<T> made;
};

// Runs the thread's message loop until `done` holds. False when the loop was told to end meanwhile;
// the quit is put back for the loop that owns it.
bool pumpUntil(const std::function<bool()>& done) {
  MSG message;
  while (!done()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (got < 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

std::unexpected<Failure> stepFailed(const char* step, HRESULT result) {
  return failed(FailureCode::WebViewUnavailable,
                std::string(step) + ": " + describeHresult(result));
}

// A string the control allocated for us, as UTF-8; the allocation is freed.
std::string takeString(LPWSTR text) {
  if (!text) return {};
  std::string out = platform::toUtf8(text);
  CoTaskMemFree(text);
  return out;
}

std::optional<std::string> header(ICoreWebView2HttpRequestHeaders* headers, std::string_view name) {
  const std::wstring wide = platform::toWide(name);
  LPWSTR value = nullptr;
  if (FAILED(headers->GetHeader(wide.c_str(), &value)) || !value) return std::nullopt;
  return takeString(value);
}

// A request whose answer is set at once, without holding it: the control could not hold it.
class UnheldReply final : public PageReply {
 public:
  UnheldReply(ICoreWebView2Environment* environment,
              ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args)
      : environment_(environment), args_(std::move(args)) {}
  void answer(const WireAnswer&) override { abandon(); }
  void abandon() override {
    setResponse(environment_, args_.get(), kUnansweredStatus, {}, nullptr);
  }

 private:
  ICoreWebView2Environment* environment_;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
};

// An intercepted request on the IPC origin: the control's body stream, read a piece at a time
// while the event lasts.
class InterceptedIncoming final : public IncomingRequest {
 public:
  InterceptedIncoming(ComPtr<ICoreWebView2Environment> environment,
                      ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
                      ComPtr<ICoreWebView2WebResourceRequest> request, std::string document)
      : environment_(std::move(environment)),
        args_(std::move(args)),
        request_(std::move(request)),
        document_(std::move(document)) {}

  void readBody(std::size_t most, BodyPiece done) override {
    // The stream is asked for only once the key passed.
    if (request_) {
      if (FAILED(request_->get_Content(body_.out()))) body_.reset();
      request_.reset();
      // The bridge sends a body with every request ("null" at least). The control may hand an
      // intercepted POST over without its body; carried out on what is left, the request would
      // lose its arguments, so it is not taken at all and the bridge asks again over the channel.
      if (!body_) {
        done(std::nullopt);
        return;
      }
    }
    if (ended_) {
      done(std::string_view{});
      return;
    }
    char piece[16 * 1024];
    ULONG read = 0;
    const HRESULT result =
        body_->Read(piece, static_cast<ULONG>(most < sizeof piece ? most : sizeof piece), &read);
    if (FAILED(result)) {
      done(std::nullopt);
      return;
    }
    // S_FALSE: this was the last piece.
    if (result == S_FALSE) ended_ = true;
    if (read == 0) ended_ = true;
    done(std::string_view(piece, read));
  }
  std::optional<std::string> document() override { return document_; }
  std::unique_ptr<PageReply> reply(const std::string& allowedOrigin) override {
    DeferredRequest deferred(environment_, args_);
    if (!deferred.open()) return std::make_unique<UnheldReply>(environment_.get(), args_);
    return std::make_unique<WebViewPageReply>(std::move(deferred), allowedOrigin);
  }

 private:
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args_;
  ComPtr<ICoreWebView2WebResourceRequest> request_;
  ComPtr<IStream> body_;
  std::string document_;
  bool ended_ = false;
};

// A message of the control's channel, its arguments' JSON text served as the body.
class ChannelIncoming final : public IncomingRequest {
 public:
  ChannelIncoming(ComPtr<ICoreWebView2> webView, std::string id, std::string body,
                  std::string document)
      : webView_(std::move(webView)),
        id_(std::move(id)),
        body_(std::move(body)),
        document_(std::move(document)) {}

  void readBody(std::size_t most, BodyPiece done) override {
    const std::size_t take = std::min(most, body_.size() - offset_);
    const std::string_view piece(body_.data() + offset_, take);
    offset_ += take;
    done(piece);
  }
  std::optional<std::string> document() override { return document_; }
  std::unique_ptr<PageReply> reply(const std::string&) override {
    return std::make_unique<ChannelPageReply>(webView_, id_);
  }

 private:
  ComPtr<ICoreWebView2> webView_;
  std::string id_;
  std::string body_;
  std::string document_;
  std::size_t offset_ = 0;
};

// The most a channel message may hold beyond its body: its id, command, key and punctuation.
constexpr std::size_t kChannelMessageHead = 4096;

// Starts a step that the control finishes from the message loop with a result and the object it
// made, and waits for it. `what` names the object in the failure.
template <typename Handler, typename T, typename Start>
std::expected<ComPtr<T>, Failure> awaitObject(const std::string& what, Start start) {
  auto made = std::make_shared<Completion<T>>();
  auto handler = makeHandler<Handler>([made](HRESULT result, T* object) {
    made->done = true;
    made->result = result;
    made->made = ComPtr<T>::retain(object);
    return S_OK;
  });
  const std::string notCreated = what + " could not be created";
  const HRESULT started = start(handler.get());
  handler.reset();
  if (FAILED(started)) return stepFailed(notCreated.c_str(), started);
  if (!pumpUntil([&] { return made->done; }))
    return failed(FailureCode::LoopEnded,
                  "the message loop ended while " + what + " was being created");
  if (FAILED(made->result) || !made->made)
    return stepFailed(notCreated.c_str(), FAILED(made->result) ? made->result : E_POINTER);
  return std::move(made->made);
}

}  // namespace

std::string forTopDocumentOnly(const std::string& script) {
  // `window` and `top` cannot be replaced by a page, and no page script has run yet anyway.
  return "if (window === window.top) {\n" + script + "\n}\n";
}

std::expected<std::unique_ptr<WebViewHost>, Failure> WebViewHost::create(
    const WebViewRuntime& runtime, HWND window, WindowId id, const WindowPlan& plan,
    ShellEvents& events, std::function<void()> show) {
  std::unique_ptr<WebViewHost> host(new WebViewHost(window, id, events, std::move(show)));
  auto made = host->setUp(runtime, plan);
  if (!made.has_value()) {
    host->close();
    return std::unexpected(made.error());
  }
  return host;
}

WebViewHost::~WebViewHost() {
  close();
}

std::expected<void, Failure> WebViewHost::setUp(const WebViewRuntime& runtime,
                                                const WindowPlan& plan) {
  // The environment, on the profile folder named after the identifier. A window whose profile
  // lives only for this run (none could be made, or the window asks for it) gets a folder of its
  // own in the temporary folder, removed again when the window goes.
  if (plan.profile.ephemeral) {
    runFolder_ = makeRunOnlyFolder();
    if (runFolder_.empty())
      return failed(FailureCode::WebViewUnavailable,
                    "no folder for a profile of this run could be made");
  }
  const std::wstring folder =
      plan.profile.ephemeral ? runFolder_ : platform::toWide(plan.profile.data);
  auto made = awaitObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                          ICoreWebView2Environment>("the web view environment", [&](auto* done) {
    return runtime.createEnvironment(folder.empty() ? nullptr : folder.c_str(), done);
  });
  if (!made.has_value()) return std::unexpected(made.error());
  // What the runtime hands back is used only through the interface it answers for.
  environment_ = made.value().query<ICoreWebView2Environment>();
  if (!environment_)
    return stepFailed("the web view environment could not be created", E_NOINTERFACE);

  // The controller, for this window.
  auto controller = awaitObject<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                ICoreWebView2Controller>(
      "the web view controller",
      [&](auto* done) { return environment_->CreateCoreWebView2Controller(window_, done); });
  if (!controller.has_value()) return std::unexpected(controller.error());
  controller_ = std::move(controller.value());

  // The window's own colour under the page until it paints: no white flash. Runtimes older than
  // the colour's interface keep their default.
  const auto& config = *plan.config;
  if (config.backgroundColor) {
    if (auto coloured = controller_.query<ICoreWebView2Controller2>()) {
      const auto& colour = *config.backgroundColor;
      const HRESULT set = coloured->put_DefaultBackgroundColor(
          Color{colour.alpha, colour.red, colour.green, colour.blue});
      if (FAILED(set)) return stepFailed("the web view's background colour could not be set", set);
    }
  }
  // Drops are the shell's: nothing dragged in from another program is opened by the control.
  // Runtimes older than the setting open it as a navigation, which the lock below refuses.
  if (auto drops = controller_.query<ICoreWebView2Controller4>()) {
    const HRESULT set = drops->put_AllowExternalDrop(FALSE);
    if (FAILED(set)) return stepFailed("the web view's drops could not be turned off", set);
  }
  fitToWindow();

  HRESULT result = controller_->get_CoreWebView2(webView_.out());
  if (FAILED(result) || !webView_)
    return stepFailed("the web view could not be reached", FAILED(result) ? result : E_POINTER);

  if (auto set = applySettings(plan); !set.has_value()) return set;
  navigation_ = plan.navigation;
  if (auto listened = listen(); !listened.has_value()) return listened;
  if (auto added = addScripts(plan); !added.has_value()) return added;

  // A window that is to be seen waits, hidden, for its page's first frame.
  appOrigin_ = url::originTextOf(plan.startUrl);
  if (config.visible) {
    reveal_ = std::make_unique<FirstPaintReveal>(window_, [this](std::string_view early) {
      if (!early.empty())
        events_.diagnostic("window shown before its page drew: " + std::string(early));
      show_();
    });
  }

  const std::wstring start = platform::toWide(plan.startUrl);
  result = webView_->Navigate(start.c_str());
  if (FAILED(result)) return stepFailed("the start document could not be opened", result);
  return {};
}

std::expected<void, Failure> WebViewHost::applySettings(const WindowPlan& plan) {
  ComPtr<ICoreWebView2Settings> settings;
  HRESULT result = webView_->get_Settings(settings.out());
  if (FAILED(result) || !settings)
    return stepFailed("the web view's settings could not be read",
                      FAILED(result) ? result : E_POINTER);
  const auto& config = *plan.config;
  // As on Linux: the page's own keys are left alone, zoom keys only where the window allows them,
  // and the browser's menus, status bar, tools and keys only in the development flavour.
  const bool development = plan.developerTools;
  const HRESULT results[] = {
      settings->put_IsScriptEnabled(!config.javascriptDisabled),
      settings->put_IsWebMessageEnabled(TRUE),
      settings->put_IsZoomControlEnabled(config.zoomHotkeysEnabled),
      settings->put_AreDefaultContextMenusEnabled(development),
      settings->put_IsStatusBarEnabled(development),
      settings->put_AreDevToolsEnabled(development),
  };
  for (HRESULT each : results)
    if (FAILED(each)) return stepFailed("the web view's settings could not be applied", each);
  if (auto keys = settings.query<ICoreWebView2Settings3>()) {
    result = keys->put_AreBrowserAcceleratorKeysEnabled(development);
    if (FAILED(result)) return stepFailed("the web view's browser keys could not be set", result);
  }
  if (!development && config.zoomHotkeysEnabled) {
    if (auto listened = listenForZoomKeys(); !listened.has_value()) return listened;
  }
  if (config.userAgent) {
    if (auto agent = settings.query<ICoreWebView2Settings2>()) {
      const std::wstring text = platform::toWide(*config.userAgent);
      result = agent->put_UserAgent(text.c_str());
      if (FAILED(result)) return stepFailed("the web view's user agent could not be set", result);
    }
  }
  return {};
}

std::expected<void, Failure> WebViewHost::listenForZoomKeys() {
  // The browser keys are off, and the zoom keys with them: the window zooms on them itself.
  auto onKey = makeHandler<ICoreWebView2AcceleratorKeyPressedEventHandler>(
      [this](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
        zoomKeyPressed(args);
        return S_OK;
      });
  const HRESULT result = controller_->add_AcceleratorKeyPressed(onKey.get(), &keyToken_);
  if (FAILED(result)) return stepFailed("the web view's zoom keys could not be heard", result);
  listeningForKeys_ = true;
  return {};
}

void WebViewHost::zoomKeyPressed(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
  KeyEventKind kind = KeyEventKind::KeyUp;
  UINT key = 0;
  if (FAILED(args->get_KeyEventKind(&kind)) || kind != KeyEventKind::KeyDown) return;
  if (FAILED(args->get_VirtualKey(&key))) return;
  // Ctrl alone: Ctrl+Shift and Ctrl+Alt keys belong to the page.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (!control || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0) return;
  const auto zoom = zoomKeyOf(key);
  if (!zoom) return;
  double factor = 1.0;
  if (FAILED(controller_->get_ZoomFactor(&factor))) return;
  if (SUCCEEDED(controller_->put_ZoomFactor(zoomedFactor(factor, *zoom)))) args->put_Handled(TRUE);
}

std::expected<void, Failure> WebViewHost::listen() {
  auto onResource = makeHandler<ICoreWebView2WebResourceRequestedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        resourceRequested(args);
        return S_OK;
      });
  HRESULT result = webView_->add_WebResourceRequested(onResource.get(), &resourceToken_);
  if (FAILED(result)) return stepFailed("the web view's requests could not be served", result);
  listening_ = true;
  // The asset origin, which holds the IPC address too; an IPC address elsewhere (the
  // development flavour's) gets a filter of its own.
  if (auto added = addFilter(platform::toWide(std::string(kAssetOrigin) + "/*")); !added)
    return added;
  if (!isOnOrigin(kIpcOrigin, kAssetOrigin)) {
    if (auto added = addFilter(platform::toWide(std::string(kIpcOrigin) + "/*")); !added)
      return added;
  }

  auto onMessage = makeHandler<ICoreWebView2WebMessageReceivedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
        messageReceived(args);
        return S_OK;
      });
  result = webView_->add_WebMessageReceived(onMessage.get(), &messageToken_);
  if (FAILED(result))
    return stepFailed("the web view's message channel could not be opened", result);

  // No page opens windows of its own: the request is taken and nothing opens, as on Linux.
  auto onNewWindow = makeHandler<ICoreWebView2NewWindowRequestedEventHandler>(
      [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        return args->put_Handled(TRUE);
      });
  result = webView_->add_NewWindowRequested(onNewWindow.get(), &newWindowToken_);
  if (FAILED(result)) return stepFailed("the web view's new windows could not be held", result);

  // The top document moves only as the lock allows.
  auto onNavigation = makeHandler<ICoreWebView2NavigationStartingEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return navigationStarting(args);
      });
  result = webView_->add_NavigationStarting(onNavigation.get(), &navigationToken_);
  if (FAILED(result)) return stepFailed("the web view's navigations could not be watched", result);
  return followLoad();
}

std::expected<void, Failure> WebViewHost::addFilter(const std::wstring& filter) {
  // Runtimes that know request sources are asked for all of them: the older call leaves out the
  // requests of shared and service workers and of frames of another origin, which would go on
  // to the network unanswered.
  HRESULT result;
  if (auto sourced = webView_.query<ICoreWebView2_22>()) {
    result = sourced->AddWebResourceRequestedFilterWithRequestSourceKinds(
        filter.c_str(), ResourceContext::All, RequestSourceKinds::All);
  } else {
    result = webView_->AddWebResourceRequestedFilter(filter.c_str(), ResourceContext::All);
  }
  if (FAILED(result)) return stepFailed("the web view's requests could not be served", result);
  return {};
}

std::expected<void, Failure> WebViewHost::followLoad() {
  // A loaded document hears whether the window is maximized (its scripts listen by then); the
  // first-frame wait falls back on the end of the top document's load, and on a process of the
  // control that ends.
  auto onNavigation = makeHandler<ICoreWebView2NavigationCompletedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
        tellWindowState();
        BOOL succeeded = FALSE;
        if (FAILED(args->get_IsSuccess(&succeeded))) succeeded = FALSE;
        if (reveal_) reveal_->onNavigationCompleted(succeeded != FALSE);
        return S_OK;
      });
  HRESULT result = webView_->add_NavigationCompleted(onNavigation.get(), &loadedToken_);
  if (FAILED(result)) return stepFailed("the web view's loads could not be followed", result);
  auto onProcess = makeHandler<ICoreWebView2ProcessFailedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*) {
        if (reveal_) reveal_->onProcessFailed();
        return S_OK;
      });
  result = webView_->add_ProcessFailed(onProcess.get(), &processToken_);
  if (FAILED(result)) return stepFailed("the web view's loads could not be followed", result);
  return {};
}

HRESULT WebViewHost::navigationStarting(ICoreWebView2NavigationStartingEventArgs* args) {
  LPWSTR uri = nullptr;
  const std::string target = SUCCEEDED(args->get_Uri(&uri)) ? takeString(uri) : std::string();
  // Before the shell's own first navigation the control reports a blank document of its own. The
  // event says nothing of the cause; a move to a fragment of the same document does not raise it,
  // and a reload asks for the document shown now, which the lock refuses as any other.
  const std::string current = started_ ? documentAddress() : std::string();
  if (allowsNavigation(navigation_, current, target, NavigationCause::Other)) {
    started_ = true;
    return S_OK;
  }
  events_.navigationRefused(target);
  return args->put_Cancel(TRUE);
}

double WebViewHost::pageScale() const {
  if (!controller_) return 0;
  auto scaling = controller_.query<ICoreWebView2Controller3>();
  double scale = 0;
  if (!scaling || FAILED(scaling->get_RasterizationScale(&scale)) || !(scale > 0)) return 0;
  return scale;
}

void WebViewHost::tellWindowState() {
  maximized_ = IsZoomed(window_) != FALSE;
  const std::wstring script = platform::toWide(windowStateNotice(maximized_));
  webView_->ExecuteScript(script.c_str(), nullptr);
}

std::expected<void, Failure> WebViewHost::addScripts(const WindowPlan& plan) {
  // The bridge, the fallback channel's end (this web view has no script world of the shell's own,
  // so the relay guards itself), the drag region, and for a window that is to be seen the
  // first-frame report.
  std::vector<const std::string*> scripts = {&plan.bridgeScript, &plan.channelRelayScript,
                                             &plan.dragRegionScript};
  if (plan.config->visible) scripts.push_back(&plan.firstFrameScript);
  auto added = std::make_shared<std::vector<HRESULT>>();
  for (const std::string* script : scripts) {
    const std::wstring text = platform::toWide(forTopDocumentOnly(*script));
    auto done = makeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [added](HRESULT result, LPCWSTR) {
          added->push_back(result);
          return S_OK;
        });
    const HRESULT result = webView_->AddScriptToExecuteOnDocumentCreated(text.c_str(), done.get());
    if (FAILED(result)) return stepFailed("the shell's scripts could not be added", result);
  }
  // All must be in place before the first document is created.
  if (!pumpUntil([&] { return added->size() == scripts.size(); }))
    return failed(FailureCode::LoopEnded,
                  "the message loop ended while the shell's scripts were being added");
  for (HRESULT result : *added)
    if (FAILED(result)) return stepFailed("the shell's scripts could not be added", result);
  return {};
}

void WebViewHost::fitToWindow() {
  if (!controller_) return;
  RECT client{};
  GetClientRect(window_, &client);
  controller_->put_Bounds(client);
}

std::string WebViewHost::documentAddress() const {
  LPWSTR source = nullptr;
  if (!webView_ || FAILED(webView_->get_Source(&source))) return {};
  return takeString(source);
}

void WebViewHost::windowMessage(UINT message, WPARAM wParam, LPARAM) {
  if (reveal_) reveal_->windowMessage(message, wParam);
  if (!controller_) return;
  switch (message) {
    case WM_SIZE:
      // A minimized window shows nothing: the control stops drawing and its timers slow down.
      if (wParam == SIZE_MINIMIZED) {
        if (!hidden_) controller_->put_IsVisible(FALSE);
        hidden_ = true;
        return;
      }
      if (hidden_) controller_->put_IsVisible(TRUE);
      hidden_ = false;
      fitToWindow();
      if ((wParam == SIZE_MAXIMIZED) != maximized_ && webView_) tellWindowState();
      return;
    case WM_DPICHANGED:
      fitToWindow();
      return;
    case WM_MOVE:
      // Pop-ups of the control (select lists, tooltips) follow the window.
      controller_->NotifyParentWindowPositionChanged();
      return;
    case WM_SETFOCUS:
      controller_->MoveFocus(MoveFocusReason::Programmatic);
      return;
    default:
      return;
  }
}

void WebViewHost::close() {
  reveal_.reset();
  closeControl();
  if (!runFolder_.empty()) {
    // The control's processes may still hold some of it for a moment: what is left, the system's
    // clean-up of the temporary folder takes.
    removeFolderTree(runFolder_);
    runFolder_.clear();
  }
}

void WebViewHost::closeControl() {
  if (webView_ && listening_) {
    webView_->remove_WebResourceRequested(resourceToken_);
    webView_->remove_WebMessageReceived(messageToken_);
    webView_->remove_NewWindowRequested(newWindowToken_);
    webView_->remove_NavigationCompleted(loadedToken_);
    webView_->remove_ProcessFailed(processToken_);
    webView_->remove_NavigationStarting(navigationToken_);
    listening_ = false;
  }
  if (controller_ && listeningForKeys_) controller_->remove_AcceleratorKeyPressed(keyToken_);
  listeningForKeys_ = false;
  if (controller_) controller_->Close();
  webView_.reset();
  controller_.reset();
  environment_.reset();
}

void WebViewHost::resourceRequested(ICoreWebView2WebResourceRequestedEventArgs* args) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.out())) || !request) return;
  LPWSTR uri = nullptr;
  LPWSTR method = nullptr;
  request->get_Uri(&uri);
  request->get_Method(&method);
  std::string address = takeString(uri);
  const std::string verb = takeString(method);
  auto route = routeIntercepted(verb, address, kAssetOrigin, kIpcOrigin);
  auto held = ComPtr<ICoreWebView2WebResourceRequestedEventArgs>::retain(args);

  switch (route.kind) {
    case InterceptedRoute::Kind::Asset: {
      DeferredRequest deferred(environment_, held);
      if (!deferred.open()) {
        const std::string body = "the request could not be held for its answer";
        setResponse(environment_.get(), args, 500, {{"Content-Type", "text/plain"}}, &body);
        return;
      }
      events_.assetRequested(
          std::make_unique<WebViewAssetRequest>(std::move(deferred), std::move(address)));
      return;
    }
    case InterceptedRoute::Kind::PageRequest:
      pageRequest(held, request.get(), verb, address);
      return;
    case InterceptedRoute::Kind::Preflight: {
      // The control asks before the bridge's POST; only the window's own document may send it.
      const std::string origin = url::originTextOf(documentAddress());
      setResponse(environment_.get(), args, kPreflightStatus, preflightHeaders(origin), nullptr);
      return;
    }
    case InterceptedRoute::Kind::NotServed:
      // The core names why in its diagnostic and drops it.
      pageRequest(held, request.get(), verb, address);
      return;
    case InterceptedRoute::Kind::Elsewhere:
      return;
  }
}

void WebViewHost::pageRequest(const ComPtr<ICoreWebView2WebResourceRequestedEventArgs>& args,
                              ICoreWebView2WebResourceRequest* request, std::string_view method,
                              std::string_view address) {
  std::optional<std::string> key;
  std::optional<std::string> requestId;
  std::string sender;
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (SUCCEEDED(request->get_Headers(headers.out())) && headers) {
    key = header(headers.get(), kKeyHeader);
    requestId = header(headers.get(), kRequestIdHeader);
    // Set by the engine for the document that made the request; no page can write it.
    sender = header(headers.get(), "Origin").value_or("");
  }
  // Judged by the document the window shows now; the core drops the request unless that is the
  // document which sent it.
  auto head = ipcRequestHead(method, address, std::move(key), std::move(sender));
  head.requestId = std::move(requestId);
  events_.pageRequested(
      id_, PageRoute::Ipc, std::move(head),
      std::make_unique<InterceptedIncoming>(
          environment_, args, ComPtr<ICoreWebView2WebResourceRequest>::retain(request),
          documentAddress()));
}

void WebViewHost::messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR json = nullptr;
  LPWSTR source = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json)) || !json) return;
  if (kFirstFrameMessage == json) {
    CoTaskMemFree(json);
    args->get_Source(&source);
    firstFrameReported(takeString(source));
    return;
  }
  // Judged by its length before it is converted or parsed: one unit is at least one byte.
  const std::size_t units = wcslen(json);
  std::string message;
  if (units <= kMaxRequestBody + kChannelMessageHead) {
    message = takeString(json);
  } else {
    CoTaskMemFree(json);
  }
  args->get_Source(&source);
  // The control's word on the sender counts, never the message's own.
  std::string sender = takeString(source);

  RequestHead head;
  head.sender = std::move(sender);
  std::optional<WireCall> call;
  std::optional<std::string> id;
  if (message.empty()) {
    head.unreadable = "it is larger than " + std::to_string(kMaxRequestBody) + " bytes";
  } else {
    call = parseChannelMessage(message);
    id = channelRequestId(message);
    if (!call || !id) head.unreadable = "it is no request of the bridge";
  }
  std::string body;
  if (call && id) {
    head.command = std::move(call->command);
    head.key = std::move(call->key);
    head.requestId = std::move(call->requestId);
    body = std::move(call->args);
  }
  // A dropped message is left unanswered: its promise in the page stays pending until the
  // document goes.
  events_.pageRequested(id_, PageRoute::Channel, std::move(head),
                        std::make_unique<ChannelIncoming>(webView_, id.value_or(""),
                                                          std::move(body), documentAddress()));
}

void WebViewHost::firstFrameReported(const std::string& source) {
  // The control hears messages of the top document alone; of those, the app's own count.
  if (!reveal_ || url::originTextOf(source) != appOrigin_) return;
  reveal_->onFirstFrame();
}

namespace {

// What joins the main window: the web view, and the resize frame over it.
class WebViewContent final : public WindowContent {
 public:
  WebViewContent(std::unique_ptr<WebViewHost> host, std::unique_ptr<ResizeFrame> frame)
      : host_(std::move(host)), frame_(std::move(frame)) {}
  void windowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    host_->windowMessage(message, wParam, lParam);
    frame_->windowMessage(message, wParam, lParam);
  }
  double pageScale() const override { return host_->pageScale(); }

 private:
  std::unique_ptr<WebViewHost> host_;
  std::unique_ptr<ResizeFrame> frame_;
};

}  // namespace

std::expected<void, Failure> attachWebView(MainWindow& window, const WindowPlan& plan,
                                           const WebViewRuntime& runtime, ShellEvents& events) {
  // The control lives in the main thread's single-threaded apartment. Kept for the process's life.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment))
    return failed(FailureCode::WebViewUnavailable,
                  "the main thread could not join a COM apartment: " + describeHresult(apartment));
  auto host = WebViewHost::create(runtime, window.handle(), window.id(), plan, events,
                                  [&window] { window.show(); });
  if (!host.has_value()) return std::unexpected(host.error());
  auto frame = ResizeFrame::create(window, plan.config->resizable);
  if (!frame.has_value()) return std::unexpected(frame.error());
  window.attach(
      std::make_unique<WebViewContent>(std::move(host.value()), std::move(frame.value())));
  return {};
}

}  // namespace mirzu::shell::win32
