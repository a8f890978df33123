// What a page script, a sub-frame or a flood of requests can do to the bridge: never learn the
// key, never act for the window's document, never make the host read without bound.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "integration_fixture.hpp"
#include "loopback_server.hpp"
#include "shell/gtk/main_window.hpp"
#include "url/url.hpp"

namespace mirzu::shell {
namespace {

// Installs getters, setters and wrappers on everything a request could pass through, keeps every
// value they see, then sends a granted and a refused request through the bridge. Answers with the
// names of the traps that saw the key, as JSON.
std::string trapEverythingThenInvoke(std::string_view key) {
  return R"js(
const key = )js" +
         jsString(key) + R"js(;
const ownKeys = Reflect.ownKeys, describe = Object.getOwnPropertyDescriptor;
const define = Object.defineProperty, apply = Reflect.apply, assign = Object.assign;
// Descriptors without a prototype: the getters installed below would otherwise answer for "get",
// "set" and "value" in every descriptor.
const bare = (...parts) => assign(Object.create(null), ...parts);
// Kept without touching any prototype: the traps below would see the keeping itself.
const seen = Object.create(null);
let seenCount = 0, keeping = false;
const keep = (trap, value) => {
  if (keeping) return;
  keeping = true;
  define(seen, seenCount++, bare({ value: bare({ trap, value }) }));
  keeping = false;
};
const undo = [];
const replaceProperty = (target, name, descriptor) => {
  const before = describe(target, name);
  try {
    define(target, name, bare(descriptor, { configurable: true }));
    undo.push(() => (before ? define(target, name, bare(before)) : delete target[name]));
  } catch {}
};
// Getters and setters for members nobody defines: the fetch algorithm's dictionary members,
// iteration, promise and JSON hooks, and more.
const names = ["cache", "mode", "signal", "credentials", "redirect", "referrer", "referrerPolicy",
  "integrity", "keepalive", "priority", "duplex", "window", "headers", "body", "method", "then",
  "toJSON", "detail", "bubbles", "cancelable", "composed", "0", "1", "2", "3", "length",
  "Mirzu-Request-Key", "Content-Type", "key", "cmd", "args", "get", "set", "value"];
for (const target of [Object.prototype, Array.prototype]) {
  for (const name of names) {
    if (describe(target, name)) continue;
    replaceProperty(target, name, {
      get() { keep("get " + name, this); return undefined; },
      set(value) { keep("set " + name, this); keep("set " + name, value); },
    });
  }
  replaceProperty(target, Symbol.iterator, {
    get() { keep("iterator", this); return target === Array.prototype ? before : undefined; },
  });
}
var before = Array.prototype.values;
// Every method and accessor of these prototypes, wrapped.
const wrapAll = (label, target) => {
  for (const name of ownKeys(target)) {
    if (name === "constructor") continue;
    const descriptor = describe(target, name);
    if (typeof descriptor.value === "function") {
      const original = descriptor.value;
      replaceProperty(target, name, { writable: true, value: function (...args) {
        keep(label + "." + String(name), this);
        for (const arg of args) keep(label + "." + String(name), arg);
        return apply(original, this, args);
      } });
    } else if (descriptor.get) {
      const original = descriptor.get;
      replaceProperty(target, name, { get() {
        keep(label + "." + String(name), this);
        return apply(original, this, []);
      } });
    }
  }
};
wrapAll("Headers", Headers.prototype);
wrapAll("Request", Request.prototype);
wrapAll("Response", Response.prototype);
wrapAll("Promise", Promise.prototype);
wrapAll("String", String.prototype);
wrapAll("Event", Event.prototype);
wrapAll("CustomEvent", CustomEvent.prototype);
wrapAll("EventTarget", EventTarget.prototype);
wrapAll("Map", Map.prototype);
wrapAll("JSON", JSON);
wrapAll("Reflect", Reflect);
const pageFetch = window.fetch;
replaceProperty(window, "fetch", { writable: true, value: function (...args) {
  for (const arg of args) keep("fetch", arg);
  return apply(pageFetch, this, args);
} });

let granted, refused;
try {
  granted = await __mirzuBridge.invoke("window|minimize", { label: "main" })
      .then(() => "done", () => "refused");
  refused = await __mirzuBridge.invoke("window|internal_toggle_maximize")
      .then(() => "done", () => "refused");
} finally {
  for (let i = undo.length - 1; i >= 0; --i) undo[i]();
}
const outcomes = [granted, refused];

// Looks through everything that was seen, with untouched tools again.
const leaks = new Set();
const visited = new Set();
const search = (trap, value, depth) => {
  if (typeof value === "string") { if (value.includes(key)) leaks.add(trap); return; }
  if ((typeof value !== "object" && typeof value !== "function") || value === null) return;
  if (visited.has(value) || depth > 6) return;
  visited.add(value);
  if (value instanceof Headers) { for (const entry of value.entries()) search(trap, entry, depth + 1); return; }
  if (value instanceof Request) { search(trap, value.headers, depth + 1); search(trap, value.url, depth + 1); return; }
  for (const name of ownKeys(value)) {
    const descriptor = describe(value, name);
    if (descriptor && "value" in descriptor) search(trap, descriptor.value, depth + 1);
  }
};
for (let i = 0; i < seenCount; ++i) search(seen[i].trap, seen[i].value, 0);
return JSON.stringify({ outcomes, traps: seenCount > 0, leaks: [...leaks] });
)js";
}

TEST_F(ShellIntegration, NoPageScriptSeesTheKeyWhateverItReplaces) {
  runWith([&](gtk::MainWindow& window) {
    EXPECT_EQ(runInPage(window.webView(), trapEverythingThenInvoke(key_)),
              R"({"outcomes":["done","refused"],"traps":true,"leaks":[]})");
    // The bridge still works once the page has put everything back.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|internal_toggle_maximize')"
                        ".then(() => 'done', (e) => 'refused: ' + e)"),
              "refused: Command window|internal_toggle_maximize not allowed by ACL");
  });
  EXPECT_TRUE(diagnostics_.empty());
}

// A raw request with this run's key, as a page script that had somehow learnt it would send it;
// reports how it ended.
std::string rawRequest(std::string_view key, std::string_view body = R"({"label":"main"})",
                       std::string_view command = "window%7Cclose") {
  return "fetch('ipc://localhost/" + std::string(command) +
         "', {method: 'POST', headers: {'Mirzu-Request-Key': " + jsString(key) +
         "}, body: " + jsString(body) +
         "}).then(async (r) => 'answered ' + r.status + ' ' + await r.text(), () => 'failed')";
}

TEST_F(ShellIntegration, TheKeyIsJudgedBeforeTheBodyAndBodiesAreBounded) {
  runWith([&](gtk::MainWindow& window) {
    // A huge body with a wrong key is dropped unread: no answer, one line.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await " +
                            rawRequest("ABCDEFGHIJ0123456789", std::string(16 * 1024 * 1024, 'x'))),
              "failed");
    ASSERT_EQ(diagnostics_.size(), 1u);
    EXPECT_NE(diagnostics_[0].find("not this run's"), std::string::npos) << diagnostics_[0];
    // With the right key, a body above the limit is refused and changes nothing.
    const std::string padded =
        "{\"label\":\"main\",\"pad\":\"" + std::string(70 * 1024, 'x') + "\"}";
    const std::string answer =
        runInPage(window.webView(), "return await " + rawRequest(key_, padded));
    EXPECT_EQ(answer.substr(0, 13), "answered 413 ") << answer;
    EXPECT_NE(this->window(), nullptr) << "an oversized close closed the window";
    // Just below the limit the body is read and the request judged like any other.
    const std::string fits = "{\"label\":\"main\",\"pad\":\"" + std::string(60 * 1024, 'x') + "\"}";
    EXPECT_EQ(
        runInPage(window.webView(),
                  "return await " + rawRequest(key_, fits, "window%7Cinternal_toggle_maximize")),
        "answered 403 Command window|internal_toggle_maximize not allowed by ACL");
  });
}

TEST_F(ShellIntegration, TheFallbackChannelWorksFromTheShellsWorldAndKeepsNoneOfAFlood) {
  runWith([&](gtk::MainWindow& window) {
    // The bridge's own way onto the channel: an event its world relays, with the key it holds.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await new Promise((resolve) => {"
                        " addEventListener('mirzu:channel-reply', (e) => resolve(e.detail));"
                        " dispatchEvent(new CustomEvent('mirzu:channel-request', {detail:"
                        " JSON.stringify([7, 'window|internal_toggle_maximize', 'null'])}));"
                        "})"),
              R"([7,false,"Command window|internal_toggle_maximize not allowed by ACL"])");
    EXPECT_TRUE(diagnostics_.empty());

    // A message that names another document than the window's is dropped.
    EXPECT_EQ(runInPage(window.webView(),
                        "window.webkit.messageHandlers.mirzuIpc.postMessage({cmd: 'window|close',"
                        " key: " +
                            jsString(key_) +
                            ", args: {label: 'main'}, document: 'http://127.0.0.1:9/'});"
                            " return 'sent'",
                        "mirzu-shell"),
              "sent");
    ASSERT_TRUE(pumpUntil([&] { return diagnostics_.size() == 1; }, std::chrono::seconds(5)));
    EXPECT_NE(diagnostics_[0].find("not sent by the window's current document"), std::string::npos);

    // A flood of wrong-key messages: each let go at once (it settles with no value, nothing of it
    // kept in the host), a bounded number of lines.
    diagnostics_.clear();
    const auto floodStart = std::chrono::steady_clock::now();
    EXPECT_EQ(runInPage(window.webView(),
                        "const sent = []; for (let i = 0; i < 2000; ++i)"
                        " sent.push(window.webkit.messageHandlers.mirzuIpc.postMessage("
                        "{cmd: 'window|close', key: 'ABCDEFGHIJ0123456789'}));"
                        " const values = await Promise.all(sent);"
                        " return values.every((value) => value === undefined) ? 'all let go'"
                        " : 'some answered'",
                        "mirzu-shell"),
              "all let go");
    EXPECT_EQ(
        runInPage(
            window.webView(),
            "return await window.webkit.messageHandlers.mirzuIpc.postMessage("
            "{cmd: 'window|internal_toggle_maximize', key: " +
                jsString(key_) +
                ", args: null, document: location.href}).then(() => 'done', (e) => e.message)",
            "mirzu-shell"),
        "Command window|internal_toggle_maximize not allowed by ACL");
    // At most the first few lines and one summary line for each second the flood lasted (a slow,
    // sanitized build takes several), never a line per message.
    const auto floodSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now() - floodStart)
                                  .count();
    EXPECT_LE(diagnostics_.size(), (static_cast<std::size_t>(floodSeconds) + 2) * 6);
    EXPECT_NE(this->window(), nullptr);
  });
}

// Requests that carry the key but cannot be read as one: each is dropped with its own line.
TEST_F(ShellIntegration, UnreadableRequestsAreDroppedWithADiagnosticLine) {
  runWith([&](gtk::MainWindow& window) {
    const std::string key = jsString(key_);
    const std::string send =
        "const send = (address, method) => fetch(address, {method, headers: "
        "{'Mirzu-Request-Key': " +
        key + "}}).then(() => 'answered', () => 'failed');";
    EXPECT_EQ(
        runInPage(window.webView(),
                  send + "return JSON.stringify([await send('ipc://localhost/window%7', 'POST'),"
                         " await send('ipc://localhost/', 'POST'),"
                         " await send('ipc://localhost/window%7Cclose', 'GET')])"),
        R"(["failed","failed","failed"])");
    ASSERT_EQ(diagnostics_.size(), 3u);
    EXPECT_NE(diagnostics_[0].find("names no readable command"), std::string::npos)
        << diagnostics_[0];
    EXPECT_NE(diagnostics_[1].find("names no readable command"), std::string::npos)
        << diagnostics_[1];
    EXPECT_NE(diagnostics_[2].find("is not a POST"), std::string::npos) << diagnostics_[2];
    EXPECT_NE(this->window(), nullptr);
  });
}

// The helper itself: a script that outlives its wait reports later into memory that still exists.
TEST_F(ShellIntegration, AScriptThatOutlivesItsWaitIsToldApartAndHarmless) {
  runWith([&](gtk::MainWindow& window) {
    EXPECT_EQ(runInPage(window.webView(),
                        "await new Promise((resolve) => setTimeout(resolve, 300)); return 'late'",
                        nullptr, std::chrono::milliseconds(20)),
              "timed out");
    // The late answer arrives now, into the helper's own state, not a stack frame long gone.
    std::vector<std::string> filler(64, std::string(256, 'x'));
    EXPECT_EQ(runInPage(window.webView(),
                        "await new Promise((resolve) => setTimeout(resolve, 600)); return 'next'"),
              "next");
    EXPECT_EQ(filler.back().size(), 256u);
  });
}

// A remote document (past the lock, as if it had failed), holding the key as if it had leaked,
// sends granted commands and moves on to the local page at once: the requests are its, whenever
// they arrive.
TEST_F(ShellIntegration, ARequestSentJustBeforeANavigationIsJudgedByItsSender) {
  LoopbackServer server("<!doctype html><title>remote</title><p>remote page</p>");
  runWith([&](gtk::MainWindow& window) {
    ASSERT_TRUE(navigate(window, server.url()));
    // The script's document goes away with the navigation: its own result is not waited for.
    startInPage(window.webView(),
                "for (let i = 0; i < 20; ++i) fetch('ipc://localhost/window%7Cclose', {method:"
                " 'POST', headers: {'Mirzu-Request-Key': " +
                    jsString(key_) +
                    ", 'Content-Type': 'application/json'}, body: '{\"label\":\"main\"}'})"
                    ".catch(() => {});"
                    " location.href = 'mirzu://localhost/index.html';");
    ASSERT_TRUE(pumpUntil(
        [&] { return window.documentUri() == "mirzu://localhost/index.html" && loaded(&window); },
        std::chrono::seconds(20)));
    // Round trips from the new document: whatever the old one sent has been judged by now.
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(runInPage(window.webView(),
                          "return await __mirzuBridge.invoke('window|internal_toggle_maximize')"
                          ".then(() => 'done', () => 'refused')"),
                "refused");
    }
    EXPECT_NE(this->window(), nullptr) << "the remote document's close was carried out";
  });
}

// The page comes from a development server, whose origin counts as local, and holds a sub-frame
// of every kind. None gets the bridge or the channel, so none has the key. Frames of another
// origin are tried with the key itself, as if it had leaked: the engine stamps their requests
// with their own origin, so they are still not the window's document's. (A same-origin frame can
// reach its parent's globals anyway; it is the document's own content.)
class DevelopmentFlavour : public ShellIntegration {
 protected:
  DevelopmentFlavour()
      : crossOrigin_("<!doctype html><script>" + probe("cross-origin", key_) + "</script>"),
        top_(topPage()) {}

  void configure(config::Context& context, AppOptions& options) override {
    options.pageSource = PageSource::DevelopmentServer;
    const std::optional<url::Url> devUrl = url::parseUrl(top_.url());
    if (!devUrl) FAIL() << "the loopback server's address does not parse: " << top_.url();
    context.config.devUrl = *devUrl;
  }

  // Reports to the top document what a frame of this kind has and what its raw request got.
  static std::string probe(std::string_view kind, std::string_view key) {
    return "(async () => { const report = {kind: '" + std::string(kind) +
           "', bridge: typeof window.__mirzuBridge, channel: typeof window.webkit};"
           " report.request = await " +
           rawRequest(key) + "; parent.postMessage(report, '*'); })();";
  }

  std::string topPage() const {
    const std::string escaped = [&] {
      std::string out;
      for (char c : probe("srcdoc", ""))
        out += c == '"' ? std::string("&quot;") : std::string(1, c);
      return out;
    }();
    return "<!doctype html><title>dev</title><script>window.reports = [];"
           " addEventListener('message', (e) => reports.push(e.data));</script>"
           "<iframe srcdoc=\"<script>" +
           escaped +
           "</script>\"></iframe>"
           "<iframe id=data></iframe><iframe src=\"" +
           crossOrigin_.url() +
           "\"></iframe>"
           "<script>const probe = " +
           jsString(probe("data", key_)) +
           ";"
           " document.getElementById('data').src = 'data:text/html,' +"
           " encodeURIComponent('<script>' + probe + '</' + 'script>');"
           " const blob = new Blob(['<script>' + " +
           jsString(probe("blob", "")) +
           " + '</' + 'script>'], {type: 'text/html'});"
           " const frame = document.createElement('iframe'); frame.src = URL.createObjectURL(blob);"
           " document.body.append(frame);</script>";
  }

  LoopbackServer crossOrigin_;
  LoopbackServer top_;
};

TEST_F(DevelopmentFlavour, SubFramesGetNoBridgeAndTheirRequestsAreNotTheDocuments) {
  runWith([&](gtk::MainWindow& window) {
    EXPECT_EQ(window.documentUri(), top_.url() + "index.html");
    // The lock keeps foreign frames empty; for the defences behind it, the page loads anew
    // without it.
    openNavigationLock(window);
    webkit_web_view_reload(window.webView());
    ASSERT_TRUE(pumpUntil([&] { return !webkit_web_view_is_loading(window.webView()); },
                          std::chrono::seconds(20)));
    // The top document itself is local content here.
    EXPECT_EQ(runInPage(window.webView(),
                        "return await __mirzuBridge.invoke('window|internal_toggle_maximize')"
                        ".then(() => 'done', (e) => 'refused: ' + e)"),
              "refused: Command window|internal_toggle_maximize not allowed by ACL");
    const std::string reports = runInPage(
        window.webView(),
        "for (let i = 0; i < 400 && reports.length < 4; ++i)"
        " await new Promise((resolve) => setTimeout(resolve, 25));"
        " return JSON.stringify(reports.map((r) => [r.kind, r.bridge, r.channel, r.request])"
        ".sort())");
    EXPECT_EQ(reports, R"([["blob","undefined","undefined","failed"],)"
                       R"(["cross-origin","undefined","undefined","failed"],)"
                       R"(["data","undefined","undefined","failed"],)"
                       R"(["srcdoc","undefined","undefined","failed"]])");
    EXPECT_NE(this->window(), nullptr) << "a sub-frame's close was carried out";
  });
}

}  // namespace
}  // namespace mirzu::shell
