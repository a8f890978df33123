#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/context.hpp"
#include "shell/backend.hpp"
#include "shell/builder.hpp"
#include "shell/carried_out.hpp"
#include "shell/diagnostic_throttle.hpp"
#include "shell/failure.hpp"
#include "shell/worker_pool.hpp"

namespace mirzu::shell {

// Called when a window of the configuration cannot be made once the loop runs; does not return.
using SetupFailureHandler = std::function<void(const std::string& reason)>;
// Where the shell's diagnostic lines go (standard error in the program).
using DiagnosticSink = std::function<void(std::string_view line)>;

// Where the page comes from: the embedded assets, or (development builds only) the configured
// development server, whose origin then also counts as local content.
enum class PageSource { EmbeddedAssets, DevelopmentServer };

struct AppOptions {
  BackendFactory backend;  // createPlatformBackend in the program
  PageSource pageSource = PageSource::EmbeddedAssets;
  SetupFailureHandler setupFailed;
  DiagnosticSink diagnostic;
  // The profile of windows that set no data directory of their own.
  ProfileFolders profile;
  std::size_t workers = WorkerPool::defaultSize();
};

// The running shell: owns the Context, the backend and the asset workers; creates the configured
// windows when the loop is ready, serves their asset requests and routes their page requests.
class App final : private ShellEvents {
 public:
  static std::expected<std::unique_ptr<App>, Failure> build(Builder builder,
                                                            config::Context context,
                                                            AppOptions options);
  ~App() override;

  // Runs the event loop until the last window has closed; returns the exit code.
  int run();

  // The addresses whose documents count as local content.
  std::vector<std::string> localOrigins() const;

 private:
  App(Builder builder, config::Context context, AppOptions options);

  // Where application paths of the configuration are resolved.
  std::string pageOrigin() const;
  void createConfiguredWindows();
  void assetRequested(std::unique_ptr<AssetRequest> request) override;
  void pageRequested(std::optional<WindowId> window, PageRoute route, RequestHead head,
                     std::unique_ptr<IncomingRequest> request) override;
  // The verdict on a request whose key passed and whose body was read.
  void judge(WindowId window, WireCall call, const PageSender& sender,
             std::unique_ptr<PageReply> reply);
  void windowDestroyed(WindowId window) override;
  void navigationRefused(std::string_view target) override;
  // The origins of the documents the window may show, which alone get the shell's scripts.
  std::vector<std::string> documentOrigins() const;
  void diagnostic(std::string_view line) override;

  struct OpenWindow {
    const config::WindowConfig* config;
    // What its documents had carried out lately, by the bridge's request id.
    CarriedOutRecord carriedOut;
  };
  const OpenWindow* findByLabel(std::string_view label, WindowId& id) const;

  bool developmentServer() const { return options_.pageSource == PageSource::DevelopmentServer; }

  Builder builder_;
  config::Context context_;
  AppOptions options_;
  // Page-caused lines: a page can send requests far faster than anyone could read about them.
  DiagnosticThrottle pageDiagnostics_;
  std::vector<std::string> localOrigins_;
  std::vector<std::string_view> localOriginViews_;
  std::map<WindowId, OpenWindow> windows_;
  std::unique_ptr<Backend> backend_;
  // Last, so that it stops first: queued asset tasks still post their answers to the backend.
  std::unique_ptr<WorkerPool> workers_;
};

}  // namespace mirzu::shell
