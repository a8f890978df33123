#include "shell/win32/attach_web_view.hpp"

#include <objbase.h>

#include "shell/win32/hresult_text.hpp"
#include "shell/win32/web_view_host.hpp"
#include "shell/win32/webview_loader.hpp"

namespace mirzu::shell::win32 {

Outcome<bool> attachWebView(MainWindow& window, const WindowSpec& plan, const InstalledRuntime&,
                            ShellEvents& events) {
  // The control lives in the main thread's single-threaded apartment. Kept for the process's life.
  const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(apartment))
    return Failure{"the main thread could not join a COM apartment: " + describeHresult(apartment)};
  auto create = findWebViewLoader();
  if (!create.ok()) return Failure{create.error().reason};
  auto host = WebViewHost::create(create.value(), window.handle(), window.id(), plan, events);
  if (!host.ok()) return Failure{host.error().reason};
  window.attach(std::move(host.value()));
  return true;
}

}  // namespace mirzu::shell::win32
