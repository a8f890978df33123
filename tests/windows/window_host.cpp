// Shows the main window through the Win32 backend, without a web view, and carries out the four
// window operations on request: the test seam of tests/windows/window_test.cpp. A message-only
// window of class "MirzuTestSeam" takes WM_APP + the operation's number; the main window's
// property "MirzuMoveLoops" counts the system move loops it has entered, and "MirzuMoveFrom"
// holds the point that the last one was started from (bit 32 set, the point's lParam below);
// "MirzuMoveInsideRequest" is set when a move loop began before the operation's handler returned.
#include <windows.h>

#include <cstdint>

#include "assets/asset_table.hpp"
#include "config/context.hpp"
#include "shell/win32/backend.hpp"
#include "shell/window_control.hpp"

namespace {

using namespace mirzu;

class QuitWhenClosed final : public shell::ShellEvents {
 public:
  void assetRequested(std::unique_ptr<shell::AssetRequest>) override {}
  void pageRequested(std::optional<shell::WindowId>, shell::PageRoute, shell::RequestHead,
                     std::unique_ptr<shell::IncomingRequest>) override {}
  void windowDestroyed(shell::WindowId) override { PostQuitMessage(0); }
  void navigationRefused(std::string_view) override {}
};

struct Seam {
  shell::win32::Win32Backend* backend;
  shell::WindowId window;
  const config::WindowConfig* config;
};

// True while an operation is being carried out, as the web view's handler of a page request would.
bool carryingOut = false;

LRESULT CALLBACK seamProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* seam = reinterpret_cast<Seam*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (seam && message >= WM_APP && message <= WM_APP + 5) {
    if (shell::WindowControl* control = seam->backend->window(seam->window)) {
      carryingOut = true;
      shell::carryOut(static_cast<permissions::WindowOp>(message - WM_APP), *control,
                      *seam->config);
      carryingOut = false;
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND mainWindowHandle = nullptr;

LRESULT CALLBACK watchMoveLoops(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && sent->hwnd == mainWindowHandle && sent->message == WM_NCLBUTTONDOWN &&
      sent->wParam == HTCAPTION) {
    const auto point = static_cast<std::uint32_t>(sent->lParam);
    SetPropW(sent->hwnd, L"MirzuMoveFrom",
             reinterpret_cast<HANDLE>((std::uintptr_t{1} << 32) | point));
  }
  if (code == HC_ACTION && sent->hwnd == mainWindowHandle && sent->message == WM_ENTERSIZEMOVE) {
    const auto loops = reinterpret_cast<std::uintptr_t>(GetPropW(sent->hwnd, L"MirzuMoveLoops"));
    SetPropW(sent->hwnd, L"MirzuMoveLoops", reinterpret_cast<HANDLE>(loops + 1));
    if (carryingOut) SetPropW(sent->hwnd, L"MirzuMoveInsideRequest", reinterpret_cast<HANDLE>(1));
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int main() {
  config::Context context = config::generateContext(assets::embeddedAssets());
  QuitWhenClosed events;
  auto backend = shell::win32::Win32Backend::open(events);
  if (!backend.has_value()) return 2;

  shell::WindowPlan plan;
  plan.config = &context.config.windows.front();
  plan.icon = context.defaultWindowIcon ? &*context.defaultWindowIcon : nullptr;
  auto id = backend.value()->createBareWindow(plan);
  if (!id.has_value()) return 3;
  shell::win32::MainWindow* window = backend.value()->mainWindow(id.value());
  mainWindowHandle = window->handle();
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, watchMoveLoops, nullptr, GetCurrentThreadId());

  Seam seam{backend.value().get(), id.value(), plan.config};
  WNDCLASSW seamClass{};
  seamClass.lpfnWndProc = seamProc;
  seamClass.hInstance = GetModuleHandleW(nullptr);
  seamClass.lpszClassName = L"MirzuTestSeam";
  RegisterClassW(&seamClass);
  HWND seamWindow = CreateWindowW(L"MirzuTestSeam", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(seamWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seam));
  // The test finds the seam through the window it drives: a search among message-only windows
  // across processes is not reliable under Wine.
  SetPropW(mainWindowHandle, L"MirzuTestSeam", seamWindow);
  window->show();

  const int status = backend.value()->runLoop([] {});
  if (IsWindow(mainWindowHandle)) RemovePropW(mainWindowHandle, L"MirzuTestSeam");
  DestroyWindow(seamWindow);
  UnhookWindowsHookEx(hook);
  return status;
}
