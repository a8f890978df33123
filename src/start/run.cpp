#include "start/run.hpp"

#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "assets/asset_table.hpp"
#include "config/context.hpp"
#include "platform/end_signals.hpp"
#include "platform/fault.hpp"
#include "platform/thread_name.hpp"
#include "shell/app.hpp"
#include "shell/builder.hpp"
#include "shell/profile.hpp"
#include "start/named_thread.hpp"
#include "start/startup_report.hpp"

namespace mirzu::start {
namespace {

#ifdef MIRZU_DEV_SERVER
constexpr shell::PageSource kPageSource = shell::PageSource::DevelopmentServer;
#else
constexpr shell::PageSource kPageSource = shell::PageSource::EmbeddedAssets;
#endif

// The generated construction is deep; it gets a stack of its own, never the main thread's.
constexpr const char* kMainThreadName = "mirzu";
constexpr ThreadOptions kContextThread{"context-create", 8 * 1024 * 1024};

void writeDiagnostic(std::string_view line) {
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

int run() {
  // An end notice during start-up is acted on once the loop runs, which ends cleanly on it. (The
  // Linux executable notes them earlier still, before the libraries' initialisers.)
  platform::noteEndSignals();
  // Whatever reaches the runtime's last resort (an allocation that failed, a thread the system
  // refused) is a fault like any other: reported with its thread, then fail-fast.
  std::set_terminate([] { platform::reportFault("unrecoverable fault: the C++ runtime gave up"); });
  // Named as the process is: Linux names a process's first thread after it, Windows names none.
  platform::setCurrentThreadName(kMainThreadName);

  // The profile's files are written by the web view's processes, which inherit this.
  shell::keepNewFilesPrivate();
  shell::Builder builder = shell::Builder::withDefaults();

  config::Context context;
  if (auto error = runOnThread(kContextThread, [&context] {
        context = config::generateContext(assets::embeddedAssets());
      })) {
    failStartup(kThreadFailure, std::strerror(*error));
  }

  shell::AppOptions options;
  options.backend = shell::createPlatformBackend;
  options.pageSource = kPageSource;
  options.setupFailed = [](const std::string& reason) { failStartup(kSetupFailure, reason); };
  options.diagnostic = writeDiagnostic;
  options.profile =
      shell::usableProfile(shell::profileFoldersFor(context.config.identifier), writeDiagnostic);

  auto app = shell::App::build(std::move(builder), std::move(context), std::move(options));
  if (!app.has_value()) failStartup(kStartFailure, app.error().reason);
  return app.value()->run();
}

}  // namespace mirzu::start
