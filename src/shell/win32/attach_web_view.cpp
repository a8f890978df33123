/*
 * Builds the web view and its resize frame for a main window and hands both over as one content
 * object. The steps run in order: join the COM apartment, find the loader, create the host, create
 * the frame, attach. The first failure ends the sequence with its reason, and the window gets no
 * content.
 */
#include "shell/win32/attach_web_view.hpp"

#include <objbase.h>

#include "shell/win32/hresult_text.hpp"
#include "shell/win32/resize_frame.hpp"
#include "shell/win32/web_view.hpp"
#include "shell/win32/webview_loader.hpp"

namespace mirzu::shell::win32 {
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
  // Members are destroyed in reverse order, so the frame goes before the web view it lies over.
  std::unique_ptr<WebViewHost> host_;
  std::unique_ptr<ResizeFrame> frame_;
};

}  // namespace

Outcome<bool> attachWebView(MainWindow& window, const WindowSpec& plan, const InstalledRuntime&,
                            ShellEvents& events) {
  // The control lives in the main thread's single-threaded apartment. Kept for the process's life.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, for a thread that has already joined such an apartment, counts as success; a thread
  // already in a multithreaded apartment fails here.
  if (FAILED(apartment))
    return Failure{"the main thread could not join a COM apartment: " + describeHresult(apartment)};
  auto create = findWebViewLoader();
  if (!create.ok()) return Failure{create.error().reason};
  auto host = WebViewHost::create(create.value(), window.handle(), window.id(), plan, events);
  if (!host.ok()) return Failure{host.error().reason};
  auto frame = ResizeFrame::create(window, plan.config->resizable);
  if (!frame.ok()) return Failure{frame.error().reason};
  // Until this call the host and frame are owned by locals, so an earlier return destroys them.
  window.attach(
      std::make_unique<WebViewContent>(std::move(host.value()), std::move(frame.value())));
  return true;
}

}  // namespace mirzu::shell::win32
