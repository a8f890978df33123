#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "shell/backend.hpp"
#include "shell/win32/com/ptr.hpp"
#include "shell/win32/com/webview_api.hpp"
#include "shell/win32/first_frame.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/runtime_lookup.hpp"

namespace mirzu::shell::win32 {

// The system web view inside one main window. It fills the window's client area, follows its
// size, DPI, position, focus and minimized state, serves the asset origin and the page's requests
// through the shell's events, and is closed with the window.
class WebViewHost final : public WindowContent {
 public:
  // Makes the control for `window` from the installed `runtime`: the
  // environment on the profile folder, the controller, its settings, the request filters and the
  // scripts, then the first navigation. The window's thread pumps its messages meanwhile, as
  // the control completes each step from the message loop. A window that is to be visible is
  // shown through `show` once its page has painted (see FirstPaintReveal). A failure says which
  // step gave up.
  static std::expected<std::unique_ptr<WebViewHost>, Failure> create(const WebViewRuntime& runtime,
                                                                     HWND window, WindowId id,
                                                                     const WindowPlan& plan,
                                                                     ShellEvents& events,
                                                                     std::function<void()> show);
  ~WebViewHost() override;
  WebViewHost(const WebViewHost&) = delete;
  WebViewHost& operator=(const WebViewHost&) = delete;

  // A message of the window that the web view follows (WM_SIZE, WM_DPICHANGED, WM_MOVE,
  // WM_SETFOCUS); every other message is ignored.
  void windowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The control's rasterization scale; 0 for a runtime without it.
  double pageScale() const override;
  // Lets the control go; the window is about to be destroyed. Nothing reaches the shell after this.
  void close();

 private:
  WebViewHost(HWND window, WindowId id, ShellEvents& events, std::function<void()> show)
      : window_(window), id_(id), events_(events), show_(std::move(show)) {}

  std::expected<void, Failure> setUp(const WebViewRuntime& runtime, const WindowPlan& plan);
  std::expected<void, Failure> applySettings(const WindowPlan& plan);
  std::expected<void, Failure> listen();
  std::expected<void, Failure> addFilter(const std::wstring& filter);
  std::expected<void, Failure> followLoad();
  std::expected<void, Failure> listenForZoomKeys();
  std::expected<void, Failure> addScripts(const WindowPlan& plan);
  void closeControl();
  void fitToWindow();
  // The address of the window's top document now, as the control knows it.
  std::string documentAddress() const;

  void resourceRequested(api::ICoreWebView2WebResourceRequestedEventArgs* args);
  void pageRequest(const ComPtr<api::ICoreWebView2WebResourceRequestedEventArgs>& args,
                   api::ICoreWebView2WebResourceRequest* request, std::string_view method,
                   std::string_view address);
  void messageReceived(api::ICoreWebView2WebMessageReceivedEventArgs* args);
  // The first-frame script's message: it counts from the app's own top document alone.
  void firstFrameReported(const std::string& source);
  void zoomKeyPressed(api::ICoreWebView2AcceleratorKeyPressedEventArgs* args);
  // Lets a top-level navigation go on when the lock allows it; cancels and reports any other.
  HRESULT navigationStarting(api::ICoreWebView2NavigationStartingEventArgs* args);
  // Tells the page whether the window is maximized (its maximize button's tooltip follows it).
  void tellWindowState();

  HWND window_;
  WindowId id_;
  ShellEvents& events_;
  std::function<void()> show_;
  // Waits for the page's first frame; only for a window that is to be visible.
  std::unique_ptr<FirstPaintReveal> reveal_;
  std::string appOrigin_;  // the origin of the window's start document
  ComPtr<api::ICoreWebView2Environment> environment_;
  ComPtr<api::ICoreWebView2Controller> controller_;
  ComPtr<api::ICoreWebView2> webView_;
  api::EventToken resourceToken_;
  api::EventToken messageToken_;
  api::EventToken newWindowToken_;
  api::EventToken keyToken_;
  api::EventToken navigationToken_;
  api::EventToken loadedToken_;
  api::EventToken processToken_;
  NavigationLock navigation_;
  // The shell's own first navigation has been let through.
  bool started_ = false;
  bool listening_ = false;
  bool listeningForKeys_ = false;
  bool hidden_ = false;
  bool maximized_ = false;  // as last told to the page
  // The profile folder of a window whose profile lives for this run only.
  std::wstring runFolder_;
};

// The script as the control runs it: the control adds scripts to every frame's documents, and the
// shell's belong to the top document alone.
std::string forTopDocumentOnly(const std::string& script);

// Where the system web view joins a main window: called by the backend's createWindow once the
// window exists and the runtime has been found, before the window is shown. It makes the web
// view fill the window, serves the asset origin and page requests through `events`, and keeps
// whatever it makes alive as long as the window. A failure ends start-up with its reason.
std::expected<void, Failure> attachWebView(MainWindow& window, const WindowPlan& plan,
                                           const WebViewRuntime& runtime, ShellEvents& events);

}  // namespace mirzu::shell::win32
