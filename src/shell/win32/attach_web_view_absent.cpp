#include "shell/win32/attach_web_view.hpp"

namespace mirzu::shell::win32 {

// Built while the executable carries no web view backend: a found runtime still cannot show the
// page, and start-up says so rather than opening an empty window.
Outcome<bool> attachWebView(MainWindow&, const WindowSpec&, const InstalledRuntime& runtime,
                            ShellEvents&) {
  return Failure{"this build has no web view backend for the installed runtime " +
                 std::string(runtime.version.begin(), runtime.version.end())};
}

}  // namespace mirzu::shell::win32
