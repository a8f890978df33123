#include "shell/win32/web_view.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "platform/wide_text_windows.hpp"
#include "shell/address.hpp"
#include "shell/win32/com_handler.hpp"
#include "shell/win32/hresult_text.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/win32/page_replies.hpp"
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

Failure stepFailed(const char* step, HRESULT result) {
  return Failure{std::string(step) + ": " + describeHresult(result)};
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

enum class BodyRead { Complete, TooLarge, Failed };

// Reads at most one byte past the limit, so an oversized body is never taken in whole.
BodyRead readBody(IStream* stream, std::string& out) {
  char chunk[16 * 1024];
  for (;;) {
    const std::size_t room = kMaxRequestBody + 1 - out.size();
    ULONG read = 0;
    const HRESULT result =
        stream->Read(chunk, static_cast<ULONG>(room < sizeof chunk ? room : sizeof chunk), &read);
    if (FAILED(result)) return BodyRead::Failed;
    out.append(chunk, read);
    if (out.size() > kMaxRequestBody) return BodyRead::TooLarge;
    if (read == 0 || result == S_FALSE) return BodyRead::Complete;
  }
}

// Starts a step that the control finishes from the message loop with a result and the object it
// made, and waits for it. `what` names the object in the failure.
template <typename Handler, typename T, typename Start>
Outcome<ComPtr<T>> awaitObject(const std::string& what, Start start) {
  auto made = std::make_shared<Completion<T>>();
  auto handler = makeHandler<Handler>([made](HRESULT result, T* object) {
    made->done = true;
    made->result = result;
    made->made = ComPtr<T>::retain(object);
    return S_OK;
  });
  const std::string failed = what + " could not be created";
  const HRESULT started = start(handler.get());
  handler.reset();
  if (FAILED(started)) return stepFailed(failed.c_str(), started);
  if (!pumpUntil([&] { return made->done; }))
    return Failure{"the message loop ended while " + what + " was being created"};
  if (FAILED(made->result) || !made->made)
    return stepFailed(failed.c_str(), FAILED(made->result) ? made->result : E_POINTER);
  return std::move(made->made);
}

// A new, empty folder in the user's temporary folder; empty when none could be made.
std::filesystem::path runOnlyFolder() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return {};
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    const std::wstring name = L"mirzu-profile-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(attempt);
    const std::filesystem::path folder = std::filesystem::path(temporary) / name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
  }
  return {};
}

}  // namespace

std::string forTopDocumentOnly(const std::string& script) {
  // `window` and `top` cannot be replaced by a page, and no page script has run yet anyway.
  return "if (window === window.top) {\n" + script + "\n}\n";
}

Outcome<std::unique_ptr<WebViewHost>> WebViewHost::create(CreateEnvironmentWithOptions create,
                                                          HWND window, WindowId id,
                                                          const WindowSpec& plan,
                                                          ShellEvents& events) {
  std::unique_ptr<WebViewHost> host(new WebViewHost(window, id, events));
  auto made = host->setUp(create, plan);
  if (!made.ok()) {
    host->close();
    return Failure{made.error().reason};
  }
  return host;
}

WebViewHost::~WebViewHost() {
  close();
}

Outcome<bool> WebViewHost::setUp(CreateEnvironmentWithOptions create, const WindowSpec& plan) {
  // The environment, on the profile folder named after the identifier. A window whose profile
  // lives only for this run (none could be made, or the window asks for it) gets a folder of its
  // own in the temporary folder, removed again when the window goes.
  if (plan.profile.ephemeral) {
    runFolder_ = runOnlyFolder();
    if (runFolder_.empty()) return Failure{"no folder for a profile of this run could be made"};
  }
  const std::wstring folder =
      plan.profile.ephemeral ? runFolder_.wstring() : platform::toWide(plan.profile.data);
  auto environment =
      awaitObject<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                  ICoreWebView2Environment>("the web view environment", [&](auto* done) {
        return create(nullptr, folder.empty() ? nullptr : folder.c_str(), nullptr, done);
      });
  if (!environment.ok()) return Failure{environment.error().reason};
  environment_ = std::move(environment.value());

  // The controller, for this window.
  auto controller = awaitObject<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                ICoreWebView2Controller>(
      "the web view controller",
      [&](auto* done) { return environment_->CreateCoreWebView2Controller(window_, done); });
  if (!controller.ok()) return Failure{controller.error().reason};
  controller_ = std::move(controller.value());

  // The window's own colour under the page until it paints: no white flash. Runtimes older than
  // the colour's interface keep their default.
  const auto& config = *plan.config;
  if (config.backgroundColor) {
    if (auto coloured = controller_.query<ICoreWebView2Controller2>()) {
      const auto& colour = *config.backgroundColor;
      coloured->put_DefaultBackgroundColor(
          Color{colour.alpha, colour.red, colour.green, colour.blue});
    }
  }
  fitToWindow();

  HRESULT result = controller_->get_CoreWebView2(webView_.out());
  if (FAILED(result) || !webView_)
    return stepFailed("the web view could not be reached", FAILED(result) ? result : E_POINTER);

  if (auto set = applySettings(plan); !set.ok()) return set;
  if (auto listened = listen(); !listened.ok()) return listened;
  if (auto added = addScripts(plan); !added.ok()) return added;

  const std::wstring start = platform::toWide(plan.startUrl);
  result = webView_->Navigate(start.c_str());
  if (FAILED(result)) return stepFailed("the start document could not be opened", result);
  return true;
}

Outcome<bool> WebViewHost::applySettings(const WindowSpec& plan) {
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
  if (auto keys = settings.query<ICoreWebView2Settings3>())
    keys->put_AreBrowserAcceleratorKeysEnabled(development);
  if (config.userAgent) {
    if (auto agent = settings.query<ICoreWebView2Settings2>()) {
      const std::wstring text = platform::toWide(*config.userAgent);
      agent->put_UserAgent(text.c_str());
    }
  }
  return true;
}

Outcome<bool> WebViewHost::listen() {
  auto onResource = makeHandler<ICoreWebView2WebResourceRequestedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        resourceRequested(args);
        return S_OK;
      });
  HRESULT result = webView_->add_WebResourceRequested(onResource.get(), &resourceToken_);
  if (FAILED(result)) return stepFailed("the web view's requests could not be served", result);
  listening_ = true;
  for (std::string_view origin : {kAssetOrigin, kIpcOrigin}) {
    const std::wstring filter = platform::toWide(std::string(origin) + "/*");
    result = webView_->AddWebResourceRequestedFilter(filter.c_str(), ResourceContext::All);
    if (FAILED(result)) return stepFailed("the web view's requests could not be served", result);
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

  // A loaded document hears whether the window is maximized; its scripts listen by then.
  auto onLoaded = makeHandler<ICoreWebView2NavigationCompletedEventHandler>(
      [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
        tellWindowState();
        return S_OK;
      });
  result = webView_->add_NavigationCompleted(onLoaded.get(), &navigationToken_);
  if (FAILED(result)) return stepFailed("the web view's loads could not be followed", result);
  return true;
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

Outcome<bool> WebViewHost::addScripts(const WindowSpec& plan) {
  // The bridge, the fallback channel's end (this web view has no script world of the shell's own,
  // so the relay guards itself), and the drag region.
  const std::string* scripts[] = {&plan.bridgeScript, &plan.channelRelayScript,
                                  &plan.dragRegionScript};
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
  if (!pumpUntil([&] { return added->size() == std::size(scripts); }))
    return Failure{"the message loop ended while the shell's scripts were being added"};
  for (HRESULT result : *added)
    if (FAILED(result)) return stepFailed("the shell's scripts could not be added", result);
  return true;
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
  closeControl();
  if (!runFolder_.empty()) {
    // The control's processes may still hold some of it for a moment: what is left, the system's
    // clean-up of the temporary folder takes.
    std::error_code ignored;
    std::filesystem::remove_all(runFolder_, ignored);
    runFolder_.clear();
  }
}

void WebViewHost::closeControl() {
  if (webView_ && listening_) {
    webView_->remove_WebResourceRequested(resourceToken_);
    webView_->remove_WebMessageReceived(messageToken_);
    webView_->remove_NewWindowRequested(newWindowToken_);
    webView_->remove_NavigationCompleted(navigationToken_);
    listening_ = false;
  }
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
      pageRequest(held, request.get(), std::move(route.command));
      return;
    case InterceptedRoute::Kind::Preflight: {
      // The control asks before the bridge's POST; only the window's own document may send it.
      const std::string origin = url::originTextOf(documentAddress());
      setResponse(environment_.get(), args, kPreflightStatus, preflightHeaders(origin), nullptr);
      return;
    }
    case InterceptedRoute::Kind::NotServed:
      events_.unreadableRequest(verb == "POST"
                                    ? "an IPC request, as its address names no readable command"
                                    : "an IPC request, as it is not a POST");
      setResponse(environment_.get(), args, kUnansweredStatus, {}, nullptr);
      return;
    case InterceptedRoute::Kind::Elsewhere:
      return;
  }
}

void WebViewHost::pageRequest(const ComPtr<ICoreWebView2WebResourceRequestedEventArgs>& args,
                              ICoreWebView2WebResourceRequest* request, std::string command) {
  WireCall call;
  call.command = std::move(command);
  std::string sender;
  ComPtr<ICoreWebView2HttpRequestHeaders> headers;
  if (SUCCEEDED(request->get_Headers(headers.out())) && headers) {
    call.key = header(headers.get(), kKeyHeader);
    // Set by the engine for the document that made the request; no page can write it.
    sender = header(headers.get(), "Origin").value_or("");
  }
  // The key is judged first: a request without the right one is dropped before its body is read.
  if (!events_.admitsKey(call)) {
    setResponse(environment_.get(), args.get(), kUnansweredStatus, {}, nullptr);
    return;
  }

  ComPtr<IStream> body;
  if (SUCCEEDED(request->get_Content(body.out())) && body) {
    std::string bytes;
    switch (readBody(body.get(), bytes)) {
      case BodyRead::Complete:
        call.args = std::move(bytes);
        break;
      case BodyRead::TooLarge:
        call.bodyTooLarge = true;
        break;
      case BodyRead::Failed:
        events_.unreadableRequest("the body of an IPC request could not be read");
        setResponse(environment_.get(), args.get(), kUnansweredStatus, {}, nullptr);
        return;
    }
  }

  // Judged by the document the window shows now; the core drops the request unless that is the
  // document which sent it.
  PageSender from{documentAddress(), std::move(sender)};
  const std::string allowed = url::originTextOf(from.document);
  DeferredRequest deferred(environment_, args);
  if (!deferred.open()) {
    setResponse(environment_.get(), args.get(), kUnansweredStatus, {}, nullptr);
    return;
  }
  events_.pageRequested(id_, std::move(call), std::move(from),
                        std::make_unique<WebViewPageReply>(std::move(deferred), allowed));
}

void WebViewHost::messageReceived(ICoreWebView2WebMessageReceivedEventArgs* args) {
  LPWSTR json = nullptr;
  LPWSTR source = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&json))) return;
  const std::string message = takeString(json);
  args->get_Source(&source);
  std::string sender = takeString(source);

  auto call = parseChannelMessage(message);
  auto id = channelRequestId(message);
  if (!call || !id) {
    events_.unreadableRequest("a channel message, as it is no request of the bridge");
    return;
  }
  if (call->args.size() > kMaxRequestBody) {
    call->args.clear();
    call->bodyTooLarge = true;
  }
  // Left unanswered: its promise in the page stays pending until the document goes.
  if (!events_.admitsKey(*call)) return;
  // The control's word on the sender counts, never the message's own.
  call->senderDocument.reset();
  PageSender from{documentAddress(), std::move(sender)};
  events_.pageRequested(id_, std::move(*call), std::move(from),
                        std::make_unique<ChannelPageReply>(webView_, std::move(*id)));
}

}  // namespace mirzu::shell::win32
