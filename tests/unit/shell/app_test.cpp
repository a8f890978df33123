/*
 * Runs the whole App on a fake backend whose main loop is a task queue on the test's own thread.
 * Tests build the app, post page requests and at last a close, and only then call run(), which
 * makes the windows and works through the queue in order. Closing the main window posts its
 * destruction, the app hears of it and quits the loop, and run() returns the exit code. Results
 * are read from the logs after that, or copied out of the window by a task before it closes.
 */
#include "shell/app.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "fake_engine.hpp"
#include "permissions/grant_table.hpp"
#include "shell/address.hpp"

namespace mirzu::shell {
namespace {

constexpr const char* kKey = "0123456789abcdefghij";

// Records the calls it gets, in order. maximize() and unmaximize() leave `maximized` as it is, so
// each toggle that gets through is recorded as "maximize" and repeated toggles can be counted.
class FakeWindow : public WindowControl {
 public:
  explicit FakeWindow(std::function<void()> onClose) : onClose_(std::move(onClose)) {}
  void minimize() override { calls.emplace_back("minimize"); }
  bool isMaximized() const override { return maximized; }
  void maximize() override { calls.emplace_back("maximize"); }
  void unmaximize() override { calls.emplace_back("unmaximize"); }
  // Only reports the wish to close; the backend removes the window later.
  void close() override {
    calls.emplace_back("close");
    onClose_();
  }
  void beginMoveDrag() override { calls.emplace_back("drag"); }
  std::vector<std::string> calls;
  bool maximized = false;

 private:
  std::function<void()> onClose_;
};

// A backend whose "main thread" is the test's thread: runLoop drains posted tasks until quit.
class FakeBackend : public Backend {
 public:
  explicit FakeBackend(ShellEvents& events) : events(events) {}

  std::expected<WindowId, Failure> createWindow(const WindowPlan& plan) override {
    // Fails before anything is recorded, so a refused window leaves no plan and uses up no id.
    if (failCreation) return failed(FailureCode::WebViewUnavailable, "no web view today");
    specs.push_back(plan);
    // Ids count from 1, and `specs` never shrinks, so no id is given twice. The tests rely on the
    // main window being 1.
    const WindowId id = static_cast<WindowId>(specs.size());
    windows[id] = std::make_unique<FakeWindow>([this, id] {
      // The removal is posted because close() is still running inside the window that erase()
      // destroys. Done at once, it would free the window and the very callback being called.
      postToMain([this, id] {
        // The window goes before the event is sent, so window(id) already gives null while the app
        // handles the event.
        windows.erase(id);
        events.windowDestroyed(id);
      });
    });
    return id;
  }
  WindowControl* window(WindowId id) override {
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second.get();
  }
  // Worker threads may post as well as the loop's own, so the queue is changed under the lock, and
  // the loop is woken in case it waits on an empty queue.
  void postToMain(Task task) override {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(task));
    wake.notify_one();
  }
  int runLoop(Task ready) override {
    loopThread = std::this_thread::get_id();
    // Must come before the queue is looked at: tasks posted ahead of run() look window 1 up with
    // at(), which throws if the window is not there yet.
    ready();
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, std::chrono::seconds(20),
                           [this] { return quit || !queue.empty(); }))
          return -1;  // the test hung: fail instead of waiting for ever
        // Quitting wins over waiting tasks: what is still queued then is never run.
        if (quit) return exitCode;
        task = std::move(queue.front());
        queue.pop_front();
      }
      // Runs with the lock released. Tasks post further tasks and quit the loop, and both take the
      // same mutex, which would deadlock if it were held here.
      task();
    }
  }
  void quitLoop(int code) override {
    std::lock_guard lock(mutex);
    quit = true;
    exitCode = code;
    wake.notify_one();
  }

  ShellEvents& events;
  bool failCreation = false;
  std::vector<WindowPlan> specs;
  std::map<WindowId, std::unique_ptr<FakeWindow>> windows;
  std::thread::id loopThread;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Task> queue;
  bool quit = false;
  int exitCode = 0;
};

// Passes the response straight to the callback, on whichever thread calls finish(); that is how
// the test learns the thread.
class FakeAssetRequest : public AssetRequest {
 public:
  FakeAssetRequest(std::string url, std::function<void(assets::HttpResponse)> done)
      : url_(std::move(url)), done_(std::move(done)) {}
  const std::string& url() const override { return url_; }
  void finish(assets::HttpResponse response) override { done_(std::move(response)); }

 private:
  std::string url_;
  std::function<void(assets::HttpResponse)> done_;
};

using testing::EngineLog;
using testing::FakeIncoming;
using testing::ReplyLog;

// Two windows, of which only "main" is to be created at the start. The grant table is the compiled
// one, so the allowed and refused commands below follow the real permissions.
config::Context testContext() {
  config::Context context;
  config::WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = "Mirzu";
  config::WindowConfig hidden;
  hidden.label = "later";
  hidden.create = false;
  context.config.windows = {main, hidden};
  context.config.identifier = "dev.example.test";
  context.config.security.csp = "default-src 'self'";
  context.permissions = permissions::compiledGrantTable();
  return context;
}

class AppTest : public ::testing::Test {
 protected:
  // Builds the app with two workers. The app owns the backend; `backend_` is a plain pointer into
  // it, valid only while `app_` lives.
  void build() {
    AppOptions options;
    options.backend =
        [this](ShellEvents& events) -> std::expected<std::unique_ptr<Backend>, Failure> {
      auto backend = std::make_unique<FakeBackend>(events);
      backend_ = backend.get();
      // Copied when the factory runs, so a test has to set `failCreation_` before it calls
      // build().
      backend->failCreation = failCreation_;
      return std::unique_ptr<Backend>(std::move(backend));
    };
    // Ends the loop with code 1, which run() then returns; without the quit the loop would wait
    // out its 20 seconds.
    options.setupFailed = [this](const std::string& reason) {
      setupFailure_ = reason;
      backend_->quitLoop(1);
    };
    options.diagnostic = [this](std::string_view line) { diagnostics_.emplace_back(line); };
    options.profile = ProfileFolders{"/profile/data", "/profile/cache", false};
    options.workers = 2;
    auto built = App::build(Builder(kKey), testContext(), std::move(options));
    ASSERT_TRUE(built.has_value());
    app_ = std::move(built.value());
  }

  // Sends a page request from the main window once the loop runs.
  void sendPage(const std::optional<std::string>& key, const std::string& command,
                const std::string& args,
                const std::string& document = std::string(kAssetOrigin) + "/index.html",
                const std::optional<std::string>& requestId = std::nullopt,
                PageRoute route = PageRoute::Ipc) {
    // Captured by value: the task runs inside run(), long after the arguments of this call are
    // gone.
    backend_->postToMain([this, key, command, args, document, requestId, route] {
      backend_->events.pageRequested(
          1, route, RequestHead{command, key, requestId, document, {}},
          std::make_unique<FakeIncoming>(replies_, engine_, args, document));
    });
  }
  void closeMain() {
    // Looked up when the task runs, as the window does not exist yet when this is called.
    backend_->postToMain([this] { backend_->windows.at(1)->close(); });
  }

  bool failCreation_ = false;
  FakeBackend* backend_ = nullptr;
  std::unique_ptr<App> app_;
  std::optional<std::string> setupFailure_;
  std::vector<std::string> diagnostics_;
  ReplyLog replies_;
  EngineLog engine_;
};

TEST_F(AppTest, CreatesTheConfiguredWindowsWithTheirScripts) {
  build();
  closeMain();
  EXPECT_EQ(app_->run(), 0);
  ASSERT_EQ(backend_->specs.size(), 1u);  // "later" has create = false
  const WindowPlan& plan = backend_->specs[0];
  EXPECT_EQ(plan.config->label, "main");
  EXPECT_EQ(plan.startUrl, std::string(kAssetOrigin) + "/index.html");
  // Searched with its quotes, so the key has to stand in the script as a whole string literal.
  EXPECT_NE(plan.bridgeScript.find(std::string("\"") + kKey + "\""), std::string::npos);
  EXPECT_NE(plan.bridgeScript.find("\"main\""), std::string::npos);
  EXPECT_NE(plan.dragRegionScript.find("data-drag-region"), std::string::npos);
  EXPECT_EQ(plan.profile.data, "/profile/data");
  EXPECT_FALSE(plan.profile.ephemeral);
  EXPECT_FALSE(plan.developerTools);
}

TEST_F(AppTest, AssetsAreServedOffTheMainThreadAndFinishedOnIt) {
  build();
  std::optional<assets::HttpResponse> response;
  std::thread::id finishedOn;
  // The task and the callback may refer to these locals, as run() returns before the test's scope
  // ends.
  backend_->postToMain([&] {
    backend_->events.assetRequested(std::make_unique<FakeAssetRequest>(
        std::string(kAssetOrigin) + "/missing.txt", [&](assets::HttpResponse r) {
          response = std::move(r);
          finishedOn = std::this_thread::get_id();
          // Closing from the callback keeps the loop going until the response has arrived; closing
          // earlier could end it first.
          backend_->windows.at(1)->close();
        }));
  });
  EXPECT_EQ(app_->run(), 0);
  if (!response) FAIL() << "the asset request was never finished";
  EXPECT_EQ(finishedOn, backend_->loopThread);
  // The test's table is empty, so the service answers with its failure.
  EXPECT_EQ(response->status, 500);
  bool allowsOrigin = false;
  // Looks through all headers, so their order does not matter.
  for (const auto& [name, value] : response->headers)
    allowsOrigin |= name == "Access-Control-Allow-Origin" && value == kAssetOrigin;
  EXPECT_TRUE(allowsOrigin);
}

TEST_F(AppTest, AllowedRequestsAreAnsweredAndCarriedOut) {
  build();
  sendPage(kKey, "window|minimize", R"({"label":"main"})");
  sendPage(kKey, "window|toggle_maximize", R"({"label":"main"})");
  sendPage(kKey, "window|start_dragging", "null");
  // The close comes last, since it ends the loop and requests queued after its removal task might
  // never be handled. Its own answer is still counted among the four.
  sendPage(kKey, "window|close", R"({"label":"main"})");
  EXPECT_EQ(app_->run(), 0);
  EXPECT_EQ(replies_.answers.size(), 4u);
  for (const auto& answer : replies_.answers) EXPECT_EQ(answer.status, 200);
  EXPECT_TRUE(backend_->windows.empty());
}

// The bridge sends a request whose fetch failed again over the channel, under the same id: the
// host carried it out once already when only its answer was lost.
TEST_F(AppTest, ARequestIdIsCarriedOutOnceWhicheverRouteBringsItAgain) {
  build();
  const std::string document = std::string(kAssetOrigin) + "/index.html";
  const std::string args = R"({"label":"main"})";
  FakeWindow* window = nullptr;
  // Fetched by a task, because the window is made only once run() starts.
  backend_->postToMain([&] { window = backend_->windows.at(1).get(); });
  sendPage(kKey, "window|toggle_maximize", args, document, "d1.x-1", PageRoute::Ipc);
  sendPage(kKey, "window|toggle_maximize", args, document, "d1.x-1", PageRoute::Channel);
  // A later request, and another document's first: ids of their own, carried out.
  sendPage(kKey, "window|toggle_maximize", args, document, "d1.x-2", PageRoute::Channel);
  sendPage(kKey, "window|toggle_maximize", args, document, "d1.x-2", PageRoute::Ipc);
  sendPage(kKey, "window|minimize", args, document, "d2.y-1", PageRoute::Ipc);
  // No id, or text that is none: carried out each time, as the record cannot tell them apart.
  sendPage(kKey, "window|minimize", args, document, std::nullopt);
  sendPage(kKey, "window|minimize", args, document, std::string(65, 'a'));
  sendPage(kKey, "window|minimize", args, document, std::string(65, 'a'));
  std::vector<std::string> calls;
  backend_->postToMain([&] {
    // Copied before the close, which would add a "close" of its own and leads to the window being
    // destroyed before run() returns.
    calls = window->calls;
    window->close();
  });
  EXPECT_EQ(app_->run(), 0);
  // The four toggles share two ids and so give two "maximize". The four "minimize" are the one
  // under d2.y-1, the one without an id and the two with the 65-character text.
  EXPECT_EQ(calls, (std::vector<std::string>{"maximize", "maximize", "minimize", "minimize",
                                             "minimize", "minimize"}));
  // Every one is answered as carried out, the repeated ones too.
  ASSERT_EQ(replies_.answers.size(), 8u);
  for (const auto& answer : replies_.answers) EXPECT_EQ(answer.status, 200);
}

// A refused request changes nothing, so its id is not taken: the same id may be judged again.
TEST_F(AppTest, ARefusedRequestLeavesItsIdFree) {
  build();
  const std::string document = std::string(kAssetOrigin) + "/index.html";
  FakeWindow* window = nullptr;
  backend_->postToMain([&] { window = backend_->windows.at(1).get(); });
  // The unknown label gets a 404. The second request, with the same id and a good label, must then
  // reach the window instead of passing for a repeat.
  sendPage(kKey, "window|minimize", R"({"label":"nowhere"})", document, "d1.x-1");
  sendPage(kKey, "window|minimize", R"({"label":"main"})", document, "d1.x-1");
  std::vector<std::string> calls;
  backend_->postToMain([&] {
    calls = window->calls;
    window->close();
  });
  EXPECT_EQ(app_->run(), 0);
  EXPECT_EQ(calls, std::vector<std::string>{"minimize"});
  ASSERT_EQ(replies_.answers.size(), 2u);
  EXPECT_EQ(replies_.answers[0].status, 404);
}

TEST_F(AppTest, RefusedAndDroppedRequestsChangeNothing) {
  build();
  FakeWindow* window = nullptr;
  backend_->postToMain([&] { window = backend_->windows.at(1).get(); });
  // The first two lack the right key and are dropped, each with a diagnostic. The other three have
  // it and get an answer: a command that is not granted, a document from a foreign origin, and a
  // label no window has.
  sendPage(std::nullopt, "window|minimize", "");
  sendPage("ABCDEFGHIJ0123456789", "window|close", "");
  sendPage(kKey, "window|internal_toggle_maximize", "");
  sendPage(kKey, "window|minimize", "", "http://127.0.0.1:9/");
  sendPage(kKey, "window|minimize", R"({"label":"nowhere"})");
  std::vector<std::string> callsBeforeClose;
  backend_->postToMain([&] {
    callsBeforeClose = window->calls;
    window->close();
  });
  EXPECT_EQ(app_->run(), 0);

  EXPECT_TRUE(callsBeforeClose.empty());
  EXPECT_EQ(replies_.abandoned, 2);
  EXPECT_EQ(diagnostics_.size(), 2u);
  for (const auto& line : diagnostics_) EXPECT_EQ(line.find(kKey), std::string::npos);
  // Answers come in sending order with the dropped requests left out, so index 0 belongs to the
  // third request sent.
  ASSERT_EQ(replies_.answers.size(), 3u);
  EXPECT_EQ(replies_.answers[0].body, "Command window|internal_toggle_maximize not allowed by ACL");
  EXPECT_EQ(replies_.answers[1].body, "Command window|minimize not allowed by ACL");
  EXPECT_EQ(replies_.answers[2].status, 404);
}

TEST_F(AppTest, AWindowThatCannotBeMadeFailsTheSetUp) {
  // Building still succeeds. The failure arises when run() makes the windows, and its reason
  // reaches the set-up callback unchanged.
  failCreation_ = true;
  build();
  EXPECT_EQ(app_->run(), 1);
  EXPECT_EQ(setupFailure_, "no web view today");
}

TEST(AppBuild, ABackendThatCannotStartFailsTheBuild) {
  AppOptions options;
  // This fails earlier than a window does: no app exists to run, so code and reason come back as
  // the result of App::build itself, and no set-up callback is needed.
  options.backend = [](ShellEvents&) -> std::expected<std::unique_ptr<Backend>, Failure> {
    return failed(FailureCode::DisplayUnavailable, "cannot open display: :99");
  };
  auto built = App::build(Builder(kKey), testContext(), std::move(options));
  ASSERT_FALSE(built.has_value());
  EXPECT_EQ(built.error().code, FailureCode::DisplayUnavailable);
  EXPECT_EQ(built.error().reason, "cannot open display: :99");
}

}  // namespace
}  // namespace mirzu::shell
