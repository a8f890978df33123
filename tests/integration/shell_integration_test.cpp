// The shell in-process with the real Context: the real page from the embedded assets, the real
// checks, a real web view on an X display of the test's own (no window manager: only closing acts
// without one, so the refusals are checked on the close operation).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_table.hpp"
#include "assets/serve.hpp"
#include "config/context.hpp"
#include "loopback_server.hpp"
#include "server.hpp"
#include "shell/app.hpp"
#include "shell/builder.hpp"
#include "shell/gtk/gtk_backend.hpp"
#include "shell/gtk/main_window.hpp"
#include "x_display.hpp"

namespace mirzu::shell {
namespace {

class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<XDisplay>();
    setenv("DISPLAY", display_->name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const auto home =
        std::filesystem::temp_directory_path() / ("mirzu-integration-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    home_ = home;
  }
  void TearDown() override {
    display_.reset();
    std::filesystem::remove_all(home_);
  }

 private:
  std::unique_ptr<XDisplay> display_;
  std::filesystem::path home_;
};

// Runs the main loop until `done` holds or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

// Runs an async function body in the page and returns its result as text.
std::string runInPage(WebKitWebView* webView, const std::string& body) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_call_async_javascript_function(
      webView, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto* out = static_cast<Result*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), async, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          out->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          out->text = std::string("script error: ") + error->message;
          g_error_free(error);
        }
        out->done = true;
      },
      &result);
  if (!pumpUntil([&] { return result.done; }, std::chrono::seconds(20))) return "timed out";
  return result.text;
}

std::string jsString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

class ShellIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    AppOptions options;
    options.backend = [this](ShellEvents& events) {
      auto backend = createPlatformBackend(events);
      if (backend.ok()) backend_ = static_cast<gtk::GtkBackend*>(backend.value().get());
      return backend;
    };
    options.setupFailed = [](const std::string& reason) { FAIL() << "set-up failed: " << reason; };
    options.diagnostic = [this](std::string_view line) { diagnostics_.emplace_back(line); };
    options.profile.ephemeral = true;
    Builder builder = Builder::withDefaults();
    key_ = builder.requestKey();
    auto app = App::build(std::move(builder), config::generateContext(assets::embeddedAssets()),
                          std::move(options));
    ASSERT_TRUE(app.ok()) << app.error().reason;
    app_ = std::move(app.value());
  }

  // Runs the loop with `scenario` once the main window's page has loaded; returns the exit code.
  int runWith(std::function<void(gtk::MainWindow&)> scenario) {
    backend_->postToMain([this, scenario = std::move(scenario)] {
      // This task was queued before the loop made its windows: wait for them here.
      ASSERT_TRUE(
          pumpUntil([this] { return window() && loaded(window()); }, std::chrono::seconds(30)))
          << "the page did not load";
      scenario(*window());
      if (window()) window()->close();
    });
    return app_->run();
  }

  gtk::MainWindow* window() { return backend_->windowById(1); }

  static bool loaded(gtk::MainWindow* window) {
    return !window->documentUri().empty() && !webkit_web_view_is_loading(window->webView());
  }

  bool navigate(gtk::MainWindow& window, const std::string& url) {
    webkit_web_view_load_uri(window.webView(), url.c_str());
    return pumpUntil([&] { return window.documentUri() == url && loaded(&window); },
                     std::chrono::seconds(20));
  }

  gtk::GtkBackend* backend_ = nullptr;
  std::unique_ptr<App> app_;
  std::string key_;
  std::vector<std::string> diagnostics_;
};

TEST_F(ShellIntegration, TheLocalPageRunsWithTheBridgeAndTheChecks) {
  const int code = runWith([&](gtk::MainWindow& window) {
    EXPECT_EQ(window.documentUri(), "mirzu://localhost/index.html");
    GdkRGBA background;
    webkit_web_view_get_background_color(window.webView(), &background);
    EXPECT_EQ(static_cast<int>(background.red * 255 + 0.5), 220);
    EXPECT_EQ(static_cast<int>(background.green * 255 + 0.5), 214);
    EXPECT_EQ(static_cast<int>(background.blue * 255 + 0.5), 198);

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
    // The granted close, through the page, ends the loop (and takes the page with it, so the
    // script cannot report back).
    EXPECT_EQ(runInPage(window.webView(),
                        "__mirzuBridge.invoke('window|close', {label: 'main'});"
                        " return 'sent'"),
              "sent");
    EXPECT_TRUE(pumpUntil([&] { return this->window() == nullptr; }, std::chrono::seconds(5)));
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
      EXPECT_EQ(runInPage(window.webView(),
                          race +
                              "return await Promise.race([fetch('ipc://localhost/window%7Cclose',"
                              " {method: 'POST', headers: " +
                              header +
                              ", body: '{\"label\":\"main\"}'})"
                              ".then((r) => 'answered ' + r.status, () => 'failed'), late]);"),
                "failed")
          << header;
    }
    EXPECT_EQ(runInPage(window.webView(),
                        race +
                            "return await Promise.race([window.webkit.messageHandlers.mirzuIpc"
                            ".postMessage({cmd: 'window|close', key: " +
                            jsString(otherKey) +
                            ", args: {label: 'main'}}).then(() => 'answered', () => 'rejected'),"
                            " late]);"),
              "pending");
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
  runWith([&](gtk::MainWindow& window) {
    ASSERT_TRUE(navigate(window, server.url()));
    // The shell's scripts run in every document, the remote one too.
    EXPECT_EQ(runInPage(window.webView(), "return typeof __mirzuBridge.invoke"), "function");
    for (const char* command :
         {"window|close", "window|minimize", "window|toggle_maximize", "window|start_dragging"}) {
      EXPECT_EQ(
          runInPage(window.webView(), std::string("return await __mirzuBridge.invoke('") + command +
                                          "', {label: 'main'}).then(() => 'done', (e) => "
                                          "'refused: ' + e)"),
          std::string("refused: Command ") + command + " not allowed by ACL");
    }
    EXPECT_NE(this->window(), nullptr) << "a remote document closed the window";
    EXPECT_TRUE(diagnostics_.empty());

    // Back on the asset origin the same request is granted again.
    ASSERT_TRUE(navigate(window, "mirzu://localhost/index.html"));
    EXPECT_EQ(runInPage(window.webView(),
                        "__mirzuBridge.invoke('window|close', {label: 'main'});"
                        " return 'sent'"),
              "sent");
    EXPECT_TRUE(pumpUntil([&] { return this->window() == nullptr; }, std::chrono::seconds(5)))
        << "the local document's close was not carried out";
  });
}

// One request over loopback HTTP: method, target and a short body for any method but GET and HEAD.
struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

HttpAnswer requestOverHttp(std::uint16_t port, const std::string& method,
                           const std::string& target) {
  HttpAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return answer;
  }
  const bool withBody = method != "GET" && method != "HEAD";
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                              (withBody ? "Content-Length: 3\r\n" : "") +
                              "Connection: close\r\n\r\n" + (withBody ? "x=1" : "");
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string received;
  char chunk[65536];
  for (ssize_t got; (got = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) received.append(chunk, got);
  ::close(fd);
  const std::size_t headEnd = received.find("\r\n\r\n");
  if (headEnd == std::string::npos || received.size() < 12) return answer;
  answer.status = std::stoi(received.substr(9, 3));
  std::size_t line = received.find("\r\n") + 2;
  while (line < headEnd) {
    const std::size_t end = received.find("\r\n", line);
    const std::string field = received.substr(line, end - line);
    const std::size_t colon = field.find(':');
    std::string name = field.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    answer.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
    line = end + 2;
  }
  answer.body = received.substr(headEnd + 4);
  return answer;
}

// The policy's directives, whose order changes from answer to answer, as a sorted list.
std::vector<std::string> directivesOf(const std::string& policy) {
  std::vector<std::string> directives;
  std::size_t start = 0;
  while (start < policy.size()) {
    std::size_t end = policy.find("; ", start);
    if (end == std::string::npos) end = policy.size();
    directives.push_back(policy.substr(start, end - start));
    start = end + 2;
  }
  std::sort(directives.begin(), directives.end());
  return directives;
}

// A short fingerprint of a body, computed alike in the page and here (FNV-1a, 32 bits).
std::uint32_t fingerprint(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// serve-assets is the window's asset origin for a browser: for every method and address, the same
// status, headers (beyond its HTTP framing) and body as the web view receives.
TEST_F(ShellIntegration, ServeAssetsAnswersAsTheWindowDoes) {
  const assets::AssetService service = assets::embeddedAssets();
  const std::optional<std::string> policy = config::generateContext(service).config.security.csp;
  tools::LoopbackServer server(0, [&](std::string_view origin, std::string_view url) {
    return assets::serveAsset(service, {origin, policy}, url);
  });
  std::thread serving([&] { server.run(); });

  std::string bundle, sheet, font;
  for (const assets::Asset& asset : service.table.entries) {
    if (asset.key.ends_with(".js")) bundle = asset.key;
    if (asset.key.ends_with(".css")) sheet = asset.key;
    if (asset.key.ends_with(".woff2")) font = asset.key;
  }
  const std::size_t dash = bundle.find('-');
  const std::vector<std::string> paths = {"/",
                                          "/index.html",
                                          "/index.html?theme=dark",
                                          "/no/such/page",
                                          bundle,
                                          bundle + "/",
                                          bundle.substr(0, dash) + "%2D" + bundle.substr(dash + 1),
                                          sheet,
                                          font};
  const std::vector<std::string> methods = {"GET", "HEAD",   "POST", "OPTIONS",
                                            "PUT", "DELETE", "PATCH"};

  runWith([&](gtk::MainWindow& window) {
    // The style sheet as a document: on the asset origin, without a policy that limits fetch.
    ASSERT_TRUE(navigate(window, "mirzu://localhost" + sheet));
    std::string cases = "[";
    for (const auto& method : methods)
      for (const auto& path : paths) cases += "[" + jsString(method) + "," + jsString(path) + "],";
    cases.back() = ']';
    const std::string seen =
        runInPage(window.webView(),
                  "const out = [];"
                  "for (const [method, path] of " +
                      cases +
                      ") {"
                      " const body = method === 'GET' || method === 'HEAD' ? undefined : 'x=1';"
                      " const r = await fetch(path, {method, body, cache: 'no-store'});"
                      " const bytes = new Uint8Array(await r.arrayBuffer());"
                      " let hash = 2166136261;"
                      " for (const b of bytes) hash = Math.imul(hash ^ b, 16777619) >>> 0;"
                      " out.push(JSON.stringify([r.status, [...r.headers].map((h) => h.join(': ')),"
                      " bytes.length, hash]));"
                      "} return out.join('\\n');");
    std::istringstream lines(seen);
    for (const auto& method : methods) {
      for (const auto& path : paths) {
        SCOPED_TRACE(method + " " + path);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << seen;
        HttpAnswer answer = requestOverHttp(server.port(), method, path);
        // Framing, which only HTTP needs. The web view's answer to HEAD carries the whole body;
        // HTTP's carries its length alone.
        const std::string length = answer.headers["content-length"];
        answer.headers.erase("content-length");
        answer.headers.erase("connection");
        ASSERT_EQ(answer.headers["access-control-allow-origin"], server.origin());
        answer.headers["access-control-allow-origin"] = "mirzu://localhost";
        if (answer.headers.contains("content-security-policy")) {
          std::string sorted;
          for (const auto& d : directivesOf(answer.headers["content-security-policy"]))
            sorted += d + "|";
          answer.headers["content-security-policy"] = sorted;
        }
        // The window's answer, as the page read it.
        const auto window = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(window.is_array()) << line;
        std::map<std::string, std::string> windowHeaders;
        for (const auto& header : window[1]) {
          const std::string text = header.get<std::string>();
          const std::size_t colon = text.find(": ");
          std::string value = text.substr(colon + 2);
          if (text.starts_with("content-security-policy")) {
            std::string sorted;
            for (const auto& d : directivesOf(value)) sorted += d + "|";
            value = sorted;
          }
          windowHeaders[text.substr(0, colon)] = value;
        }
        EXPECT_EQ(answer.status, window[0].get<int>());
        EXPECT_EQ(answer.headers, windowHeaders);
        EXPECT_EQ(length, std::to_string(window[2].get<std::size_t>()));
        if (method == "HEAD") {
          EXPECT_EQ(answer.body, "");
        } else {
          EXPECT_EQ(fingerprint(answer.body), window[3].get<std::uint32_t>());
        }
      }
    }
  });
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace mirzu::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mirzu::shell::DisplayEnvironment);
  return RUN_ALL_TESTS();
}
