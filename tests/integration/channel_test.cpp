// The fallback channel in the real window: the IPC route's limits and answers, a flood that the
// host takes a few messages at a time, and requests carried out at most once whichever route
// brings them. A tap between the web view and the core counts what reaches the host, can hold
// the channel's answers, and can lose the IPC route's answers on their way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "integration_fixture.hpp"
#include "shell/gtk/main_window.hpp"

namespace mirzu::shell {
namespace {

// The relay's bound: messages on their way to the host at once.
constexpr std::size_t kMostInFlight = 1;

// What reached the host by the channel, and what the tap does to the answers.
struct TapState {
  int channelMessages = 0;
  std::size_t channelBytesRead = 0;
  int ipcRequests = 0;
  bool loseIpcAnswers = false;
  bool holdChannelAnswers = false;
  // So many channel messages, the first to be answered, the host lets go unanswered instead.
  std::size_t channelAnswersToDrop = 0;
  std::deque<std::pair<std::unique_ptr<PageReply>, WireAnswer>> held;
  std::size_t mostHeld = 0;
};

// An answer that the tap keeps from the page: lost (the page sees a failed load), dropped (the
// host's own abandon, as for a message it does not answer) or held.
class TappedReply final : public PageReply {
 public:
  TappedReply(TapState& state, PageRoute route, std::unique_ptr<PageReply> inner)
      : state_(state), route_(route), inner_(std::move(inner)) {}
  void answer(const WireAnswer& answer) override {
    if (route_ == PageRoute::Ipc && state_.loseIpcAnswers) return inner_->abandon();
    if (route_ == PageRoute::Channel && state_.channelAnswersToDrop > 0) {
      --state_.channelAnswersToDrop;
      return inner_->abandon();
    }
    if (route_ == PageRoute::Channel && state_.holdChannelAnswers) {
      state_.held.emplace_back(std::move(inner_), answer);
      state_.mostHeld = std::max(state_.mostHeld, state_.held.size());
      return;
    }
    inner_->answer(answer);
  }
  void abandon() override { inner_->abandon(); }

 private:
  TapState& state_;
  PageRoute route_;
  std::unique_ptr<PageReply> inner_;
};

class TappedIncoming final : public IncomingRequest {
 public:
  TappedIncoming(TapState& state, PageRoute route, std::unique_ptr<IncomingRequest> inner)
      : state_(state), route_(route), inner_(std::move(inner)) {}
  void readBody(std::size_t most, BodyPiece done) override {
    inner_->readBody(most,
                     [this, done = std::move(done)](std::optional<std::string_view> piece) mutable {
                       if (piece && route_ == PageRoute::Channel)
                         state_.channelBytesRead += piece->size();
                       done(piece);
                     });
  }
  std::optional<std::size_t> knownBodySize() override { return inner_->knownBodySize(); }
  std::optional<std::string> document() override { return inner_->document(); }
  std::unique_ptr<PageReply> reply(const std::string& allowedOrigin) override {
    return std::make_unique<TappedReply>(state_, route_, inner_->reply(allowedOrigin));
  }

 private:
  TapState& state_;
  PageRoute route_;
  std::unique_ptr<IncomingRequest> inner_;
};

class EventTap final : public ShellEvents {
 public:
  EventTap(ShellEvents& core, TapState& state) : core_(core), state_(state) {}
  void assetRequested(std::unique_ptr<AssetRequest> request) override {
    core_.assetRequested(std::move(request));
  }
  void pageRequested(std::optional<WindowId> window, PageRoute route, RequestHead head,
                     std::unique_ptr<IncomingRequest> request) override {
    ++(route == PageRoute::Channel ? state_.channelMessages : state_.ipcRequests);
    core_.pageRequested(window, route, std::move(head),
                        std::make_unique<TappedIncoming>(state_, route, std::move(request)));
  }
  void windowDestroyed(WindowId window) override { core_.windowDestroyed(window); }
  void navigationRefused(std::string_view target) override { core_.navigationRefused(target); }
  void diagnostic(std::string_view line) override { core_.diagnostic(line); }

 private:
  ShellEvents& core_;
  TapState& state_;
};

// The window's operations as the core carries them out: without a window manager a maximize
// changes nothing on screen, so they are counted where they are made.
class CountedWindow final : public WindowControl {
 public:
  CountedWindow(WindowControl& inner, std::vector<std::string>& calls)
      : inner_(inner), calls_(calls) {}
  void minimize() override {
    calls_.emplace_back("minimize");
    inner_.minimize();
  }
  bool isMaximized() const override { return inner_.isMaximized(); }
  void maximize() override {
    calls_.emplace_back("maximize");
    inner_.maximize();
  }
  void unmaximize() override {
    calls_.emplace_back("unmaximize");
    inner_.unmaximize();
  }
  void close() override { inner_.close(); }
  void beginMoveDrag() override { inner_.beginMoveDrag(); }

 private:
  WindowControl& inner_;
  std::vector<std::string>& calls_;
};

class CountingBackend final : public Backend {
 public:
  CountingBackend(std::unique_ptr<Backend> inner, std::vector<std::string>& calls)
      : inner_(std::move(inner)), calls_(calls) {}
  std::expected<WindowId, Failure> createWindow(const WindowPlan& plan) override {
    return inner_->createWindow(plan);
  }
  WindowControl* window(WindowId id) override {
    WindowControl* inner = inner_->window(id);
    if (!inner) return nullptr;
    counted_ = std::make_unique<CountedWindow>(*inner, calls_);
    return counted_.get();
  }
  void postToMain(Task task) override { inner_->postToMain(std::move(task)); }
  int runLoop(Task ready) override { return inner_->runLoop(std::move(ready)); }
  void quitLoop(int exitCode) override { inner_->quitLoop(exitCode); }

 private:
  std::unique_ptr<Backend> inner_;
  std::vector<std::string>& calls_;
  std::unique_ptr<CountedWindow> counted_;
};

class TappedChannel : public ShellIntegration {
 protected:
  void configure(config::Context&, AppOptions& options) override {
    options.backend =
        [this](ShellEvents& core) -> std::expected<std::unique_ptr<Backend>, Failure> {
      tap_ = std::make_unique<EventTap>(core, state_);
      auto made = createPlatformBackend(*tap_);
      if (!made.has_value()) return made;
      backend_ = static_cast<gtk::GtkBackend*>(made.value().get());
      return std::make_unique<CountingBackend>(std::move(made.value()), calls_);
    };
  }

  // Sends `command` with `body` through the bridge's way onto the channel (an event the shell's
  // world relays with its key) and returns the reply as [id, ok, text].
  std::string viaChannel(gtk::MainWindow& window, const std::string& command,
                         const std::string& bodyExpression) {
    return runInPage(window.webView(),
                     "const body = " + bodyExpression +
                         "; return await new Promise((resolve) => {"
                         " const listen = (e) => { const reply = JSON.parse(e.detail);"
                         " if (reply[0] !== 41) return; removeEventListener('mirzu:channel-reply',"
                         " listen); resolve(JSON.stringify(reply)); };"
                         " addEventListener('mirzu:channel-reply', listen);"
                         " dispatchEvent(new CustomEvent('mirzu:channel-request', {detail:"
                         " JSON.stringify([41, " +
                         jsString(command) + ", body])})); })");
  }

  // The same request on the IPC route, with the key, as [41, ok, text] like the channel's.
  std::string viaIpc(gtk::MainWindow& window, const std::string& command,
                     const std::string& bodyExpression) {
    return runInPage(window.webView(),
                     "const body = " + bodyExpression +
                         "; const r = await fetch('ipc://localhost/' +"
                         " encodeURIComponent(" +
                         jsString(command) +
                         "), {method: 'POST', headers: {'Mirzu-Request-Key': " + jsString(key_) +
                         "}, body}); const text = await r.text();"
                         " return JSON.stringify([41, r.ok, r.ok ? JSON.parse(text) : text]);");
  }

  TapState state_;
  std::unique_ptr<EventTap> tap_;
  std::vector<std::string> calls_;
};

TEST_F(TappedChannel, EveryMessageIsJudgedAsTheSameIpcRequestAndAnsweredAlike) {
  runWith([&](gtk::MainWindow& window) {
    const std::string pad = "'x'.repeat(60 * 1024)";
    const struct {
      const char* command;
      std::string body;
      const char* expected;
    } cases[] = {
        {"window|minimize", "JSON.stringify({label: 'main'})", R"([41,true,null])"},
        {"window|minimize", "JSON.stringify({label: 'main', pad: " + pad + "})",
         R"([41,true,null])"},
        {"window|internal_toggle_maximize", "'null'",
         R"([41,false,"Command window|internal_toggle_maximize not allowed by ACL"])"},
        {"greet", "'null'", R"([41,false,"Command greet not found"])"},
        {"window|minimize", "'[1]'", R"([41,false,"Command window|minimize: invalid arguments"])"},
        {"window|minimize", "JSON.stringify({label: 'nowhere'})",
         R"([41,false,"window not found: nowhere"])"},
        {"window|minimize", "JSON.stringify({label: 'main', pad: 'x'.repeat(70 * 1024)})",
         R"([41,false,"Command window|minimize: the request body exceeds 65536 bytes"])"},
    };
    for (const auto& each : cases) {
      EXPECT_EQ(viaIpc(window, each.command, each.body), each.expected) << each.body;
      EXPECT_EQ(viaChannel(window, each.command, each.body), each.expected) << each.body;
    }
    // The relay refused the oversized one itself: only the others crossed the channel.
    EXPECT_EQ(state_.channelMessages, static_cast<int>(std::size(cases)) - 1);
    EXPECT_TRUE(diagnostics_.empty());
  });
}

TEST_F(TappedChannel, AMessageOverTheLimitIsRefusedUnreadByTheRelayAndByTheHost) {
  runWith([&](gtk::MainWindow& window) {
    // The page's way: the relay answers with the host's text and sends nothing.
    EXPECT_EQ(viaChannel(window, "window|minimize", "'x'.repeat(64 * 1024 * 1024)"),
              R"([41,false,"Command window|minimize: the request body exceeds 65536 bytes"])");
    EXPECT_EQ(state_.channelMessages, 0);

    // Straight from the shell's world, past the relay's check: the host answers 413 without
    // converting a byte of the body, just above the limit and far above it.
    for (const char* size : {"64 * 1024 + 1", "64 * 1024 * 1024"}) {
      EXPECT_EQ(
          runInPage(window.webView(),
                    std::string("return await window.webkit.messageHandlers.mirzuIpc.postMessage("
                                "{cmd: 'window|minimize', key: ") +
                        jsString(key_) + ", body: 'x'.repeat(" + size +
                        "), document: location.href}).then(() => 'done', (e) => e.message)",
                    "mirzu-shell"),
          "Command window|minimize: the request body exceeds 65536 bytes")
          << size;
    }
    EXPECT_EQ(state_.channelMessages, 2);
    EXPECT_EQ(state_.channelBytesRead, 0u);
    // At the limit itself the body is read and judged.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await window.webkit.messageHandlers.mirzuIpc.postMessage("
                        "{cmd: 'window|internal_toggle_maximize', key: " +
                            jsString(key_) +
                            ", body: 'x'.repeat(64 * 1024), document: location.href})"
                            ".then(() => 'done', (e) => e.message)",
                        "mirzu-shell"),
              "Command window|internal_toggle_maximize not allowed by ACL");
    EXPECT_EQ(state_.channelBytesRead, 64u * 1024u);
  });
}

// A flood the page's way: the relay lets only a few messages travel to the host at once, the
// rest wait in the page's own process, and every one is answered in the end.
TEST_F(TappedChannel, AFloodReachesTheHostAFewMessagesAtATimeAndIsAllAnswered) {
  runWith([&](gtk::MainWindow& window) {
    state_.holdChannelAnswers = true;
    const int count = 1000;
    runInPage(window.webView(),
              "window.floodAnswered = 0; const body = JSON.stringify('x'.repeat(60 * 1024 - 2));"
              " addEventListener('mirzu:channel-reply', (e) => {"
              "  if (JSON.parse(e.detail)[0] >= 1e6) ++window.floodAnswered; });"
              " for (let i = 0; i < " +
                  std::to_string(count) +
                  "; ++i) dispatchEvent(new CustomEvent('mirzu:channel-request', {detail:"
                  " JSON.stringify([1e6 + i, 'window|internal_toggle_maximize', body])}));"
                  " return 'sent'");
    // The host answers one held message whenever the relay has as many on their way as it
    // sends at once, and the rest once all have come.
    int answered = 0;
    const bool drained = pumpUntil(
        [&] {
          if (!state_.held.empty() &&
              (state_.held.size() >= kMostInFlight || state_.channelMessages == count)) {
            auto [reply, answer] = std::move(state_.held.front());
            state_.held.pop_front();
            reply->answer(answer);
            ++answered;
          }
          return answered == count;
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(drained) << answered << " answered, " << state_.channelMessages << " arrived";
    EXPECT_EQ(state_.mostHeld, kMostInFlight);
    EXPECT_EQ(state_.channelMessages, count);
    EXPECT_EQ(
        runInPage(window.webView(),
                  "for (let i = 0; i < 400 && window.floodAnswered < " + std::to_string(count) +
                      "; ++i) await new Promise((resolve) => setTimeout(resolve, 25));"
                      " return String(window.floodAnswered)"),
        std::to_string(count));
    // What the host's memory does meanwhile is measured by the channel flood bench: resident
    // size is no verdict here (under AddressSanitizer freed memory stays in its quarantine).
    EXPECT_NE(this->window(), nullptr);
  });
}

// Messages the host lets go unanswered, as many as the relay sends at once, hold up no later
// request of the same document: the relay no longer counts them, and the page hears nothing of
// them. The host drops and answers in the order the messages come, and its answers travel in that
// order, so by the time the later request is answered the dropped ones would have been too.
TEST_F(TappedChannel, MessagesTheHostLetsGoHoldUpNoLaterRequestAndGetNoReply) {
  runWith([&](gtk::MainWindow& window) {
    state_.channelAnswersToDrop = kMostInFlight;
    EXPECT_EQ(
        runInPage(window.webView(),
                  "const heard = []; return await new Promise((resolve) => {"
                  " addEventListener('mirzu:channel-reply', (e) => {"
                  "  const reply = JSON.parse(e.detail); heard.push(reply[0]);"
                  "  if (reply[0] === 41) resolve(JSON.stringify([heard, reply[2]])); });"
                  " const send = (id) => dispatchEvent(new CustomEvent('mirzu:channel-request',"
                  "  {detail: JSON.stringify([id, 'window|internal_toggle_maximize', 'null'])}));"
                  " for (let i = 0; i < " +
                      std::to_string(kMostInFlight) + "; ++i) send(100 + i); send(41); })"),
        R"([[41],"Command window|internal_toggle_maximize not allowed by ACL"])");
    EXPECT_EQ(state_.channelAnswersToDrop, 0u);
    EXPECT_EQ(state_.channelMessages, static_cast<int>(kMostInFlight) + 1);
  });
}

// The IPC route carries the toggle out and its answer is lost on the way back: the page's fetch
// fails, the bridge asks again over the channel under the same id, and the host answers from
// its record instead of toggling a second time.
TEST_F(TappedChannel, AToggleWhoseAnswerIsLostIsCarriedOutOnce) {
  runWith([&](gtk::MainWindow& window) {
    state_.loseIpcAnswers = true;
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|toggle_maximize',"
                        " {label: 'main'}).then((v) => 'done ' + v, (e) => 'refused: ' + e)"),
              "done null");
    EXPECT_EQ(state_.ipcRequests, 1);
    EXPECT_EQ(state_.channelMessages, 1);
    EXPECT_EQ(calls_, std::vector<std::string>{"maximize"});
    // The next toggle is a request of its own: carried out, by whichever route.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|toggle_maximize',"
                        " {label: 'main'}).then((v) => 'done ' + v, (e) => 'refused: ' + e)"),
              "done null");
    EXPECT_EQ(calls_.size(), 2u);
  });
}

}  // namespace
}  // namespace mirzu::shell
