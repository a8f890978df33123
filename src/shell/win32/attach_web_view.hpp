#pragma once

#include "shell/backend.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/runtime_detection.hpp"

namespace mirzu::shell::win32 {

// Where the system web view joins a main window: called by the backend's createWindow once the
// window exists and the runtime has been found, before the window is shown. It makes the web
// view fill the window, serves the asset origin and page requests through `events`, and keeps
// whatever it makes alive as long as the window. A failure ends start-up with its reason.
std::expected<void, Failure> attachWebView(MainWindow& window, const WindowPlan& plan,
                                           const InstalledRuntime& runtime, ShellEvents& events);

}  // namespace mirzu::shell::win32
