// The shell in-process: the real page, the real checks, the real web view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "integration_fixture.hpp"
#include "loopback_server.hpp"
#include "shell/builder.hpp"

namespace mirzu::shell {
namespace {

TEST_F(ShellIntegration, TheLocalPageRunsWithTheBridgeAndTheChecks) {
  const int code = runWith([&](gtk::MainWindow& window) {
    EXPECT_EQ(window.documentUri(), "mirzu://localhost/index.html");
    GdkRGBA background;
    webkit_web_view_get_background_color(window.webView(), &background);
    EXPECT_EQ(std::lround(background.red * 255), 220);
    EXPECT_EQ(std::lround(background.green * 255), 214);
    EXPECT_EQ(std::lround(background.blue * 255), 198);

    // The front end mounted: module script, style sheet and policy hashes all worked.
    EXPECT_EQ(runInPage(window.webView(),
                        "for (let i = 0; i < 200 && !document.querySelector('.ql-wc'); ++i)"
                        " await new Promise((resolve) => setTimeout(resolve, 25));"
                        " return String(document.querySelectorAll('.ql-wc button').length)"),
              "3");
    EXPECT_EQ(runInPage(window.webView(),
                        "return JSON.stringify([window.__mirzuShell, "
                        "window.__mirzuPage])"),
              R"([true,{"windowLabel":"main"}])");
    // Nothing the page can read holds the key.
    EXPECT_EQ(runInPage(window.webView(),
                        "const key = " + jsString(key_) +
                            "; const seen = Object.getOwnPropertyNames(window).filter((n) => {"
                            " try { return String(window[n]).includes(key); } catch { return false;"
                            " } }); return JSON.stringify(seen.concat("
                            "document.documentElement.outerHTML.includes(key) ? ['html'] : []));"),
              "[]");
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|internal_toggle_maximize')"
                        ".then(() => 'done', (e) => 'refused: ' + e)"),
              "refused: Command window|internal_toggle_maximize not allowed by ACL");
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('greet')"
                        ".then(() => 'done', (e) => 'refused: ' + e)"),
              "refused: Command greet not found");
    // The granted close, through the page, closes the window and ends the loop. It takes the
    // page with it, so what is checked is the window, not the script's own result.
    startInPage(window.webView(), "__mirzuBridge.invoke('window|close', {label: 'main'});");
    EXPECT_TRUE(pumpUntil([&] { return this->window() == nullptr; }, std::chrono::seconds(20)))
        << "the granted close did not close the window";
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(ShellIntegration, RequestsWithAnotherRunsKeyGetNoAnswerAndChangeNothing) {
  const std::string otherKey = Builder::withDefaults().requestKey();
  ASSERT_NE(otherKey, key_);
  runWith([&](gtk::MainWindow& window) {
    const std::string race =
        "const late = new Promise((resolve) => setTimeout(() => resolve('pending'), 1500));";
    for (const std::string& header :
         std::vector<std::string>{"{'Mirzu-Request-Key': " + jsString(otherKey) + "}", "{}"}) {
      std::string script = race;
      script +=
          "return await Promise.race([fetch('ipc://localhost/window%7Cclose',"
          " {method: 'POST', headers: ";
      script += header;
      script +=
          ", body: '{\"label\":\"main\"}'})"
          ".then((r) => 'answered ' + r.status, () => 'failed'), late]);";
      EXPECT_EQ(runInPage(window.webView(), script), "failed") << header;
    }
    // The channel lives in the shell's own script world; the page's world cannot even see it.
    // There the host lets the message go unanswered: it settles with no value, which no answer of
    // the host's is, and the relay tells the page nothing of it.
    EXPECT_EQ(runInPage(window.webView(), "return typeof window.webkit"), "undefined");
    EXPECT_EQ(runInPage(window.webView(),
                        "return await window.webkit.messageHandlers.mirzuIpc"
                        ".postMessage({cmd: 'window|close', key: " +
                            jsString(otherKey) +
                            ", args: {label: 'main'}}).then((value) => value === undefined ?"
                            " 'let go' : 'answered', () => 'rejected');",
                        "mirzu-shell"),
              "let go");
    EXPECT_NE(this->window(), nullptr) << "a dropped close closed the window";
    ASSERT_EQ(diagnostics_.size(), 3u);
    for (const auto& line : diagnostics_) {
      EXPECT_NE(line.find("window|close"), std::string::npos) << line;
      EXPECT_EQ(line.find(key_), std::string::npos) << "the diagnostic shows the key: " << line;
    }
  });
}

TEST_F(ShellIntegration, ARemoteDocumentIsRefusedEveryOperation) {
  LoopbackServer server("<!doctype html><title>remote</title><p>remote page</p>");
  const int code = runWith([&](gtk::MainWindow& window) {
    ASSERT_TRUE(navigate(window, server.url()));
    // The shell's scripts check the document themselves: none runs in one of another origin.
    EXPECT_EQ(runInPage(window.webView(),
                        "return [typeof __mirzuBridge, typeof __mirzuShell, typeof __mirzuPage]"
                        ".join()"),
              "undefined,undefined,undefined");
    // Even with the key, as if it had leaked, every operation is refused to it.
    for (const char* command :
         {"window|close", "window|minimize", "window|toggle_maximize", "window|start_dragging"}) {
      EXPECT_EQ(
          runInPage(window.webView(),
                    "const r = await fetch('ipc://localhost/' + encodeURIComponent(" +
                        jsString(command) +
                        "), {method: 'POST', headers: {'Mirzu-Request-Key': " + jsString(key_) +
                        ", 'Content-Type': 'application/json'}, body: '{\"label\":\"main\"}'});"
                        " return r.status + ' ' + await r.text()"),
          std::string("403 Command ") + command + " not allowed by ACL");
    }
    EXPECT_NE(this->window(), nullptr) << "a remote document closed the window";
    EXPECT_TRUE(diagnostics_.empty());

    // Back on the asset origin the same request is granted again.
    ASSERT_TRUE(navigate(window, "mirzu://localhost/index.html"));
    startInPage(window.webView(), "__mirzuBridge.invoke('window|close', {label: 'main'});");
    EXPECT_TRUE(pumpUntil([&] { return this->window() == nullptr; }, std::chrono::seconds(20)))
        << "the local document's close was not carried out";
  });
  EXPECT_EQ(code, 0);
}

// The page may reach the IPC addresses of this platform's bridge and nothing else: a request to
// a loopback server of ours is refused by the policy before it leaves, and the policy names no
// other platform's address (on Linux, "http://ipc.localhost" would open loopback port 80).
TEST_F(ShellIntegration, ThePolicyLetsThePageReachOnlyThisPlatformsBridge) {
  LoopbackServer server("<!doctype html><title>elsewhere</title>");
  runWith([&](gtk::MainWindow& window) {
    const std::string report = runInPage(
        window.webView(),
        "const violation = new Promise((resolve) => addEventListener('securitypolicyviolation',"
        " (e) => resolve(e), {once: true}));"
        " const sent = await fetch(" +
            jsString(server.url()) +
            ", {method: 'POST', body: 'x'}).then(() => 'answered', () => 'failed');"
            " const e = await violation;"
            " return JSON.stringify([sent, e.effectiveDirective, e.blockedURI.startsWith(" +
            jsString(server.url().substr(0, server.url().size() - 1)) +
            "), e.originalPolicy.includes('ipc.localhost'),"
            " /connect-src ipc: ipc:[/][/]localhost(;|$)/.test(e.originalPolicy)])");
    EXPECT_EQ(report, R"(["failed","connect-src",true,false,true])");
    EXPECT_EQ(server.requests(), 0);
    // The bridge itself still reaches the host.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|internal_toggle_maximize')"
                        ".then(() => 'done', (e) => 'refused: ' + e)"),
              "refused: Command window|internal_toggle_maximize not allowed by ACL");
  });
}

}  // namespace
}  // namespace mirzu::shell
