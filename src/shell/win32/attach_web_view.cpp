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

 private:
  std::unique_ptr<WebViewHost> host_;
  std::unique_ptr<ResizeFrame> frame_;
};

}  // namespace

std::expected<void, Failure> attachWebView(MainWindow& window, const WindowPlan& plan,
                                           const InstalledRuntime&, ShellEvents& events) {
  // The control lives in the main thread's single-threaded apartment. Kept for the process's life.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment))
    return failed(FailureCode::WebViewUnavailable,
                  "the main thread could not join a COM apartment: " + describeHresult(apartment));
  auto create = findWebViewLoader();
  if (!create.has_value()) return std::unexpected(create.error());
  auto host = WebViewHost::create(create.value(), window.handle(), window.id(), plan, events);
  if (!host.has_value()) return std::unexpected(host.error());
  auto frame = ResizeFrame::create(window, plan.config->resizable);
  if (!frame.has_value()) return std::unexpected(frame.error());
  window.attach(
      std::make_unique<WebViewContent>(std::move(host.value()), std::move(frame.value())));
  return {};
}

}  // namespace mirzu::shell::win32
