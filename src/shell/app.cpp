/*
 * Runs the application: it builds the backend and workers, opens the configured windows once the
 * loop runs, and handles the events the backend reports. Asset requests are served on a worker and
 * finished on the main thread. Page requests pass through admission to a decision, which is
 * answered and then carried out on the target window. The table of open windows links these steps:
 * requests are looked up in it, and the loop is told to quit when it becomes empty.
 */
#include "shell/app.hpp"

#include <utility>

#include "assets/serve.hpp"
#include "shell/address.hpp"
#include "shell/injected_scripts.hpp"
#include "shell/page_route.hpp"
#include "url/url.hpp"

namespace mirzu::shell {

// The App exists before its backend because the backend is made with a reference to it. Until this
// returns, backend_ and workers_ may be empty, so the factory must not deliver events. The pool
// comes last, so a failed backend starts no workers.
std::expected<std::unique_ptr<App>, Failure> App::build(Builder builder, config::Context context,
                                                        AppOptions options) {
  std::unique_ptr<App> app(new App(std::move(builder), std::move(context), std::move(options)));
  auto backend = app->options_.backend(*app);
  if (!backend.has_value()) return std::unexpected(backend.error());
  app->backend_ = std::move(backend.value());
  app->workers_ = std::make_unique<WorkerPool>(app->options_.workers);
  return app;
}

App::App(Builder builder, config::Context context, AppOptions options)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      options_(std::move(options)),
      pageDiagnostics_([this](std::string_view line) { options_.diagnostic(line); }) {
  localOrigins_ = {std::string(kAssetOrigin), std::string(kIpcOrigin)};
  if (developmentServer()) {
    if (auto dev = url::originOf(context_.config.devUrl))
      localOrigins_.push_back(url::originText(*dev));
  }
  // The views point into localOrigins_, so they are made after its last push_back: a reallocation
  // would leave them dangling. The list must not change afterwards.
  for (const auto& origin : localOrigins_) localOriginViews_.push_back(origin);
}

App::~App() {
  // The workers go first: a task still queued posts its answer through the backend.
  workers_.reset();
  // Released by hand while the other members still exist, since the backend was given a reference
  // to this App.
  backend_.reset();
}

std::vector<std::string> App::localOrigins() const {
  return localOrigins_;
}

// Keeps any path of the development address, unlike documentOrigins(), and drops all trailing
// slashes: a base ending in "/app//" ends in "/app".
std::string App::pageOrigin() const {
  if (!developmentServer()) return std::string(kAssetOrigin);
  // The development server serves the same paths as the embedded assets.
  std::string base = context_.config.devUrl.text;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

// The windows are created from the loop's callback, not before the loop is entered.
int App::run() {
  return backend_->runLoop([this] { createConfiguredWindows(); });
}

void App::createConfiguredWindows() {
  for (const auto& config : context_.config.windows) {
    if (!config.create) continue;
    WindowPlan plan;
    // The plan and the OpenWindow entry point into context_, so its window list must stay in place
    // while windows are open.
    plan.config = &config;
    plan.startUrl = resolveStartUrl(config.url, pageOrigin());
    const auto origins = documentOrigins();
    plan.bridgeScript = forDocumentsOf(origins, builder_.bridgeScriptFor(config.label));
    plan.dragRegionScript = forDocumentsOf(origins, builder_.dragRegionScript());
    plan.channelRelayScript = forDocumentsOf(origins, builder_.channelRelayScript());
    plan.firstFrameScript = forDocumentsOf(origins, firstFrameScript());
    plan.windowStateScript = forDocumentsOf(origins, windowStateScript());
    plan.documentOrigins = origins;
    plan.icon = context_.defaultWindowIcon ? &*context_.defaultWindowIcon : nullptr;
    // Incognito wins over a data directory, and that over the application's profile. A data
    // directory "/data/a" puts the cache in "/data/a/cache".
    if (config.incognito) {
      plan.profile.ephemeral = true;
    } else if (config.dataDirectory) {
      plan.profile.data = *config.dataDirectory;
      plan.profile.cache = *config.dataDirectory + "/cache";
    } else {
      plan.profile = options_.profile;
    }
    // An explicit setting wins either way; without one, the tools follow the development server.
    plan.developerTools = config.devtools.value_or(developmentServer());
    plan.navigation.startDocument = plan.startUrl;
    // The development server reloads its page as the sources change; no other origin is open.
    if (developmentServer()) plan.navigation.openOrigins = {origins.back()};

    auto created = backend_->createWindow(plan);
    // The first failure ends the setup: later windows are not tried, and the quitLoop below is
    // skipped.
    if (!created.has_value()) {
      options_.setupFailed(created.error().reason);
      return;
    }
    windows_.emplace(created.value(), OpenWindow{&config, {}});
  }
  // A configuration without windows would leave a loop with nothing to end it.
  if (windows_.empty()) backend_->quitLoop(0);
}

// The request moves to the worker and back, so it has one owner throughout. The worker reads
// context_ without a lock, which requires that nothing changes it while the pool runs.
void App::assetRequested(std::unique_ptr<AssetRequest> request) {
  workers_->submit([this, request = std::move(request)]() mutable {
    const assets::ServeSettings settings{kAssetOrigin, context_.config.security.csp,
                                         kIpcConnectSources};
    assets::HttpResponse response = assets::serveAsset(context_.assets, settings, request->url());
    backend_->postToMain([request = std::move(request), response = std::move(response)]() mutable {
      request->finish(std::move(response));
    });
  });
}

// Writes `id` only on a match; on null the caller's value is unchanged.
const App::OpenWindow* App::findByLabel(std::string_view label, WindowId& id) const {
  for (const auto& [windowId, window] : windows_) {
    if (window.config->label == label) {
      id = windowId;
      return &window;
    }
  }
  return nullptr;
}

void App::pageRequested(std::optional<WindowId> window, PageRoute route, RequestHead head,
                        std::unique_ptr<IncomingRequest> request) {
  auto sink = std::make_shared<AdmissionSink>();
  // The 0 is a mere filler: a request from no window loses its command below, so admission drops
  // it before judge() could look it up.
  const WindowId id = window.value_or(0);
  sink->admitted = [this, id](WireCall call, std::string document, std::string sender,
                              std::unique_ptr<PageReply> reply) {
    judge(id, std::move(call), PageSender{std::move(document), std::move(sender)},
          std::move(reply));
  };
  sink->diagnostic = [this](std::string_view line) { pageDiagnostics_.line(line); };
  // A head that already has no command keeps its own reason.
  if (!window && head.command) {
    head.command.reset();
    head.unreadable = "it came from no window";
  }
  admitPageRequest(builder_.requestKey(), route, std::move(head), std::move(request),
                   std::move(sink));
}

void App::judge(WindowId window, WireCall call, const PageSender& sender,
                std::unique_ptr<PageReply> reply) {
  // The window may have closed while the body was being read, so it is looked up only now.
  const auto requesting = windows_.find(window);
  if (requesting == windows_.end()) {
    reply->abandon();
    return;
  }
  const std::string& label = requesting->second.config->label;
  const RouteSettings settings{builder_.requestKey(), localOriginViews_, context_.permissions};
  // One web view per window, labelled as its window.
  const RequestSource source{sender.document, label, label, sender.sender};
  PageDecision decision = decideKeyedRequest(settings, call, source);

  switch (decision.kind) {
    case PageDecision::Kind::Drop:
      pageDiagnostics_.line(decision.diagnostic);
      reply->abandon();
      return;
    case PageDecision::Kind::Answer:
      reply->answer(decision.answer);
      return;
    case PageDecision::Kind::Run:
      break;
  }

  // The requesting and the target window can differ. If "main" asks for something on "settings",
  // the decision is made for "main" and the request id is remembered there, while the operation
  // runs on "settings".
  WindowId targetId = window;
  const OpenWindow* target = &requesting->second;
  if (decision.targetLabel && *decision.targetLabel != label) {
    target = findByLabel(*decision.targetLabel, targetId);
    if (!target) {
      reply->answer(errorAnswer(404, "window not found: " + *decision.targetLabel));
      return;
    }
  }
  // The backend is asked as well, since it may no longer have a window that is still listed here.
  WindowControl* control = backend_->window(targetId);
  if (!control) {
    reply->answer(errorAnswer(404, "window not found: " + target->config->label));
    return;
  }
  // Answered first: a close takes the web view, and its pending requests, with it.
  reply->answer(successAnswer());
  // A request that came by the other route already was carried out then: this is its answer.
  if (call.requestId && !requesting->second.carriedOut.remember(*call.requestId)) return;
  // The configuration belongs to context_, not to the window's entry, so it stays valid even if
  // the operation ends with that entry erased.
  carryOut(decision.op, *control, *target->config);
}

void App::navigationRefused(std::string_view target) {
  pageDiagnostics_.line(navigationRefusedLine(target));
}

// The development server's origin comes last, which createConfiguredWindows() relies on when it
// takes origins.back(). The IPC origin is in localOrigins_ but not here, as no document is served
// from it.
std::vector<std::string> App::documentOrigins() const {
  std::vector<std::string> origins{std::string(kAssetOrigin)};
  if (developmentServer()) {
    if (auto dev = url::originOf(context_.config.devUrl)) origins.push_back(url::originText(*dev));
  }
  return origins;
}

void App::diagnostic(std::string_view line) {
  options_.diagnostic(line);
}

// With two windows open, the first to go leaves the loop running and the second ends it with exit
// code 0. Requests still being read for an erased window are abandoned in judge().
void App::windowDestroyed(WindowId window) {
  windows_.erase(window);
  if (windows_.empty()) backend_->quitLoop(0);
}

}  // namespace mirzu::shell
