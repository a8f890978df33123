#include "shell/win32/backend.hpp"

#include <string>

#include "platform/system_library_windows.hpp"
#include "shell/win32/dialogs.hpp"
#include "shell/win32/runtime_lookup.hpp"
#include "shell/win32/web_view.hpp"

namespace mirzu::shell::win32 {

namespace {

constexpr const wchar_t* kTaskWindowClass = L"MirzuMainThreadTasks";
// Sent to the task window when the queue has something new.
constexpr UINT kRunTasks = WM_APP + 1;

using SetProcessDpiAwarenessContextFunction = BOOL WINAPI(DPI_AWARENESS_CONTEXT context);

void becomeDpiAware() {
  // Windows 10 1703 and later; the older system-wide call keeps at least the text sharp.
  if (auto* setContext = platform::systemFunction<SetProcessDpiAwarenessContextFunction>(
          L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  }
  SetProcessDPIAware();
}

}  // namespace

std::expected<std::unique_ptr<Win32Backend>, Failure> Win32Backend::open(ShellEvents& events) {
  becomeDpiAware();
  std::unique_ptr<Win32Backend> backend(new Win32Backend(events));
  WNDCLASSEXW taskClass{};
  taskClass.cbSize = sizeof taskClass;
  taskClass.lpfnWndProc = taskWindowProc;
  taskClass.hInstance = GetModuleHandleW(nullptr);
  taskClass.lpszClassName = kTaskWindowClass;
  if (!RegisterClassExW(&taskClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return failed(FailureCode::LoopUnavailable, "cannot register the task window class (error " +
                                                    std::to_string(GetLastError()) + ")");
  }
  backend->taskWindow_ = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!backend->taskWindow_) {
    return failed(FailureCode::LoopUnavailable,
                  "cannot create the task window (error " + std::to_string(GetLastError()) + ")");
  }
  SetWindowLongPtrW(backend->taskWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(backend.get()));
  return backend;
}

Win32Backend::~Win32Backend() {
  windows_.clear();
  if (taskWindow_) {
    SetWindowLongPtrW(taskWindow_, GWLP_USERDATA, 0);
    DestroyWindow(taskWindow_);
  }
}

std::expected<WindowId, Failure> Win32Backend::createBareWindow(const WindowPlan& plan) {
  const WindowId id = nextId_++;
  auto window = MainWindow::create(plan, id, *this);
  if (!window.has_value()) return std::unexpected(window.error());
  windows_.emplace(id, std::move(window.value()));
  return id;
}

std::expected<WindowId, Failure> Win32Backend::createWindow(const WindowPlan& plan) {
  // The web view can only be made with the system's runtime, so look for it first: with none
  // recorded the user is told where to get it, and no window ever shows.
  const RuntimeLookup lookup = lookUpRuntime();
  if (!lookup.has_value()) {
    if (lookup.error().code != RuntimeFailureCode::NotInstalled)
      return std::unexpected(asShellFailure(lookup.error()));
    showMissingRuntimeDialog(nullptr);
    return failed(FailureCode::RuntimeMissing, "the Microsoft Edge WebView2 Runtime was not found");
  }
  auto created = createBareWindow(plan);
  if (!created.has_value()) return created;
  const WindowId id = created.value();
  MainWindow& window = *windows_.at(id);
  if (auto attached = attachWebView(window, plan, lookup.value(), events_); !attached.has_value()) {
    windows_.erase(id);
    return std::unexpected(attached.error());
  }
  // The window shows once its page has painted (the web view's first-frame wait).
  return id;
}

MainWindow* Win32Backend::mainWindow(WindowId id) {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second.get();
}

WindowControl* Win32Backend::window(WindowId id) {
  return mainWindow(id);
}

void Win32Backend::postToMain(Task task) {
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    queue_.push_back(std::move(task));
  }
  PostMessageW(taskWindow_, kRunTasks, 0, 0);
}

void Win32Backend::runPostedTasks() {
  std::deque<Task> ready;
  {
    std::lock_guard<std::mutex> hold(queueLock_);
    ready.swap(queue_);
  }
  for (Task& task : ready) task();
}

LRESULT CALLBACK Win32Backend::taskWindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == kRunTasks) {
    self->runPostedTasks();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Win32Backend::runLoop(Task ready) {
  // The first thing the loop takes: the shell's windows are made with the loop running.
  postToMain(std::move(ready));
  MSG message{};
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void Win32Backend::quitLoop(int exitCode) {
  PostQuitMessage(exitCode);
}

void Win32Backend::windowDestroyed(WindowId id) {
  // Kept until the message that destroyed it has been handled; the object goes afterwards.
  const auto found = windows_.find(id);
  if (found == windows_.end()) return;
  postToMain([gone = std::shared_ptr<MainWindow>(std::move(found->second))] {});
  windows_.erase(found);
  events_.windowDestroyed(id);
}

void Win32Backend::sessionEnding() {
  // The user signs out or the system shuts down: end now, with success, asking nothing.
  ExitProcess(0);
}

}  // namespace mirzu::shell::win32

namespace mirzu::shell {

std::expected<std::unique_ptr<Backend>, Failure> createPlatformBackend(ShellEvents& events) {
  auto backend = win32::Win32Backend::open(events);
  if (!backend.has_value()) return std::unexpected(backend.error());
  return std::unique_ptr<Backend>(std::move(backend.value()));
}

}  // namespace mirzu::shell
