// The Win32 backend with its web view in-process, against the runtime's test double installed
// where the runtime installs its client library and found the way the program finds it: the real
// Context and assets, the real checks and the real Win32 window, under Wine. The test's own thread
// plays the web view (requests, messages) while the main thread runs the shell's loop.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/serve.hpp"
#include "config/context.hpp"
#include "fake_webview.hpp"
#include "platform/wide_text_windows.hpp"
#include "runtime_layout.hpp"
#include "shell/address.hpp"
#include "shell/app.hpp"
#include "shell/builder.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {
namespace {

using testing::FakeAnswer;
using testing::FakeRequest;
using testing::FakeWebView;

constexpr char kKey[] = "k3y.of-this:RUN+0123";
constexpr DWORD kPatience = 20000;  // ms; a guard against a hang, never a pace

// The double's control panel, in the installed copy that the backend loads by the same path.
FakeWebView* panelOf(const std::wstring& library) {
  const HMODULE loaded = LoadLibraryW(library.c_str());
  if (!loaded) return nullptr;
  void* panel = reinterpret_cast<void*>(GetProcAddress(loaded, kFakeWebViewPanel));
  return panel ? reinterpret_cast<FakeWebViewPanel>(panel)() : nullptr;
}

FakeWebView* installedFake = nullptr;

FakeWebView& fake() {
  return *installedFake;
}

// Waits for `done`, looking again every few milliseconds; false when it did not come in time.
bool eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatience);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::size_t countOf(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

bool sameRect(HWND a, HWND b) {
  RECT first{}, second{};
  GetWindowRect(a, &first);
  GetWindowRect(b, &second);
  return EqualRect(&first, &second) != FALSE;
}

// Whether the window-relative point lies in the window's shape.
bool inShape(HWND window, int x, int y) {
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  const bool inside = GetWindowRgn(window, shape) != ERROR && PtInRegion(shape, x, y);
  DeleteObject(shape);
  return inside;
}

// The index of the first line beginning with `prefix`, or the number of lines.
std::size_t indexOf(const std::vector<std::string>& lines, const std::string& prefix) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return lines.size();
}

class WebViewBackendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    runtime_ = std::make_unique<windows_tests::RuntimeLayout>(windows_tests::RuntimeInstall{});
    if (runtime_->ready()) installedFake = panelOf(runtime_->library());
  }
  static void TearDownTestSuite() {
    runtime_.reset();
    installedFake = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(runtime_->ready()) << runtime_->problem();
    ASSERT_NE(installedFake, nullptr) << "the installed double has no control panel";
    fake().clear();
  }

  std::unique_ptr<App> buildApp(bool ephemeral = false,
                                const std::function<void(config::Context&)>& adjust = {}) {
    AppOptions options;
    options.backend = createPlatformBackend;
    options.setupFailed = [this](const std::string& reason) {
      failures_.push_back(reason);
      PostQuitMessage(3);
    };
    options.diagnostic = [this](std::string_view line) {
      std::lock_guard hold(diagnosticsLock_);
      diagnostics_.emplace_back(line);
    };
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    options.profile.data = platform::toUtf8(temp) + "mirzu-webview-test";
    options.profile.ephemeral = ephemeral;
    profile_ = options.profile.data;
    config::Context context = config::generateContext(assets::embeddedAssets());
    if (adjust) adjust(context);
    auto app = App::build(Builder(kKey), std::move(context), std::move(options));
    EXPECT_TRUE(app.has_value());
    return app.has_value() ? std::move(app.value()) : nullptr;
  }

  std::vector<std::string> diagnostics() {
    std::lock_guard hold(diagnosticsLock_);
    return diagnostics_;
  }

  static inline std::unique_ptr<windows_tests::RuntimeLayout> runtime_;
  std::vector<std::string> failures_;
  std::string profile_;
  std::mutex diagnosticsLock_;
  std::vector<std::string> diagnostics_;
};

std::string encodeCommand(const std::string& command) {
  std::string out;
  for (char c : command) {
    if (c == '|') {
      out += "%7C";
    } else {
      out += c;
    }
  }
  return out;
}

// A page request as the bridge sends it, from a document on `origin`.
FakeAnswer pageRequest(const std::string& command, const std::string& key,
                       const std::string& origin, const std::string& body) {
  FakeRequest request;
  request.method = "POST";
  request.url = std::string(kIpcOrigin) + "/" + encodeCommand(command);
  request.headers = {{"Content-Type", "application/json"}, {"Origin", origin}};
  if (!key.empty()) request.headers.emplace_back(std::string(kKeyHeader), key);
  request.body = body;
  return fake().request(request, kPatience);
}

TEST_F(WebViewBackendTest, AFailedEnvironmentOrControllerEndsStartUpWithTheResultDescribed) {
  struct Case {
    const char* step;
    std::function<void(HRESULT)> fail;
    HRESULT result;
    const char* code;
  };
  const Case cases[] = {
      {"environment", [](HRESULT r) { fake().failEnvironment(r); }, E_ACCESSDENIED, "0x80070005"},
      {"controller", [](HRESULT r) { fake().failController(r); }, E_FAIL, "0x80004005"},
      {"background colour", [](HRESULT r) { fake().failSetting("background", r); }, E_INVALIDARG,
       "0x80070057"},
      {"browser keys", [](HRESULT r) { fake().failSetting("browser-keys", r); }, E_FAIL,
       "0x80004005"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    fake().clear();
    failures_.clear();
    c.fail(c.result);
    auto app = buildApp();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->run(), 3);
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_NE(failures_[0].find(c.step), std::string::npos) << failures_[0];
    EXPECT_NE(failures_[0].find(c.code), std::string::npos) << failures_[0];
    // Nothing is left on the screen, and nothing of the control is held.
    EXPECT_EQ(FindWindowW(L"MirzuMainWindow", nullptr), nullptr);
    app.reset();
    EXPECT_EQ(fake().liveObjects(), 0);
    EXPECT_EQ(fake().wrongThreadCalls(), 0);
  }
}

TEST_F(WebViewBackendTest, ZoomKeysZoomWhereTheWindowAllowsThemThoughBrowserKeysAreOff) {
  auto app = buildApp(false, [](config::Context& context) {
    context.config.windows.front().zoomHotkeysEnabled = true;
  });
  ASSERT_TRUE(app);
  const DWORD mainThread = GetCurrentThreadId();
  std::thread driver([&] {
    struct EndLoop {
      DWORD mainThread;
      ~EndLoop() {
        // Closing the window ends the loop; without one, the loop is told to end.
        if (HWND window = fake().parentWindow())
          PostMessageW(window, WM_CLOSE, 0, 0);
        else
          PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      }
    } endLoop{mainThread};
    ASSERT_TRUE(fake().waitFor("navigate ", kPatience)) << "no navigation";
    const auto log = fake().log();
    EXPECT_LT(indexOf(log, "setting browser-keys 0"), log.size());
    EXPECT_LT(indexOf(log, "listen keys"), indexOf(log, "navigate "));
    struct Press {
      unsigned key;
      bool control;
      bool taken;
      const char* zoom;  // the factor logged last after it
    };
    const Press presses[] = {
        {VK_OEM_PLUS, true, true, "zoom 1.10"},
        {VK_ADD, true, true, "zoom 1.25"},
        {VK_OEM_MINUS, true, true, "zoom 1.10"},
        {'0', true, true, "zoom 1.00"},
        {VK_SUBTRACT, true, true, "zoom 0.90"},
        // Without Ctrl, or another Ctrl key: the page's.
        {'0', false, false, "zoom 0.90"},
        {'P', true, false, "zoom 0.90"},
    };
    for (const Press& press : presses) {
      const auto taken = fake().pressKey(press.key, press.control, kPatience);
      ASSERT_TRUE(taken.has_value()) << press.key;
      EXPECT_EQ(*taken, press.taken) << press.key;
      const auto now = fake().log();
      std::string last;
      for (const auto& line : now)
        if (line.rfind("zoom ", 0) == 0) last = line;
      EXPECT_EQ(last, press.zoom) << press.key;
    }
  });
  EXPECT_EQ(app->run(), 0);
  driver.join();
  EXPECT_EQ(fake().handlersKeptAfterClose(), 0);
  EXPECT_EQ(fake().liveObjects(), 0);
}

// A page drawn 1.5 times larger than the DPI asks (the user's text scale): the window's minimum
// and its default size grow by the same factor, so the page still gets the 760 x 480 CSS pixels
// it was made for at the minimum. At 96 DPI the window's pixels are logical ones.
TEST_F(WebViewBackendTest, TheWindowsSizesGrowWithTheControlsRasterizationScale) {
  fake().setRasterizationScale(1.5);
  auto app = buildApp();
  ASSERT_TRUE(app);
  const DWORD mainThread = GetCurrentThreadId();
  std::thread driver([&] {
    if (!fake().waitFor("navigate ", kPatience)) {
      ADD_FAILURE() << "no navigation";
      PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      return;
    }
    HWND window = fake().parentWindow();
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; })) << "not shown";
    RECT bounds{};
    GetWindowRect(window, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 1650);
    EXPECT_EQ(bounds.bottom - bounds.top, 1050);
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 1140);
    EXPECT_EQ(limits.ptMinTrackSize.y, 720);
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(app->run(), 0);
  driver.join();
  EXPECT_EQ(fake().liveObjects(), 0);
}

TEST_F(WebViewBackendTest, AProfileForThisRunOnlyIsAFolderOfItsOwnRemovedWithTheWindow) {
  auto app = buildApp(/*ephemeral=*/true);
  ASSERT_TRUE(app);
  std::wstring folder;
  const DWORD mainThread = GetCurrentThreadId();
  std::thread driver([&] {
    if (!fake().waitFor("navigate ", kPatience)) {
      ADD_FAILURE() << "no navigation";
      PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      return;
    }
    const std::string first = fake().log().front();
    const std::string prefix = "environment folder=";
    EXPECT_EQ(first.rfind(prefix, 0), 0u);
    const std::string path = first.substr(prefix.size(), first.find(" check=") - prefix.size());
    EXPECT_NE(path, profile_);
    folder = platform::toWide(path);
    EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << path;
    PostMessageW(fake().parentWindow(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(app->run(), 0);
  driver.join();
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(fake().liveObjects(), 0);
}

TEST_F(WebViewBackendTest, ServesThePageCarriesOutItsRequestsAndReleasesEverything) {
  auto app = buildApp();
  ASSERT_TRUE(app);
  const config::Context expected = config::generateContext(assets::embeddedAssets());
  const std::string start = std::string(kAssetOrigin) + "/index.html";
  const std::string local = std::string(kAssetOrigin);
  bool closed = false;
  const DWORD mainThread = GetCurrentThreadId();

  std::thread driver([&] {
    // Whatever fails below, the loop must end.
    struct EndLoop {
      const bool& closed;
      DWORD mainThread;
      ~EndLoop() {
        if (!closed) PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      }
    } endLoop{closed, mainThread};

    ASSERT_TRUE(fake().waitFor("navigate ", kPatience)) << "no navigation";
    HWND window = fake().parentWindow();
    ASSERT_NE(window, nullptr);

    // Set up in order: everything the first document needs is in place before it is asked for.
    const auto log = fake().log();
    // The runtime's entry point: with the running-instance check, the installed runtime, the
    // profile folder and our options.
    EXPECT_EQ(log.front(), "environment folder=" + profile_ +
                               " check=1 kind=0 options=arguments=\"\" language=\"\" "
                               "version=\"86.0.616.0\" sso=0 other=refused");
    const std::size_t navigation = indexOf(log, "navigate ");
    EXPECT_EQ(log[navigation], "navigate " + start);
    EXPECT_EQ(countOf(log, "navigate "), 1u);
    for (const std::string& before : std::vector<std::string>{
             "background 220,214,198,255", "script ready 1", "script ready 2", "script ready 3",
             "script ready 4", "listen resources", "filter " + local + "/* 0 kinds ffffffff",
             "listen messages", "listen loads", "listen processes", "bounds 0,0,1100,700",
             "setting dev-tools 0", "setting context-menu 0", "setting status-bar 0",
             "setting browser-keys 0", "setting zoom 0", "setting script 1"}) {
      EXPECT_LT(indexOf(log, before), navigation) << before;
    }
    EXPECT_EQ(countOf(log, "unexpected slot"), 0u);
    // The IPC address lies on the asset origin, whose one filter covers it.
    EXPECT_EQ(countOf(log, "filter "), 1u);
    // Zoom keys are not this window's: nothing listens for them.
    EXPECT_EQ(countOf(log, "listen keys"), 0u);
    const auto scripts = fake().scripts();
    ASSERT_EQ(scripts.size(), 4u);
    for (const auto& script : scripts)
      EXPECT_EQ(script.rfind("if (window === window.top) {", 0), 0u);
    EXPECT_NE(scripts[0].find("__mirzuBridge"), std::string::npos);
    EXPECT_NE(scripts[0].find(kKey), std::string::npos);
    EXPECT_NE(scripts[1].find("window.chrome.webview"), std::string::npos);
    EXPECT_NE(scripts[1].find(kKey), std::string::npos);
    EXPECT_NE(scripts[2].find("data-drag-region"), std::string::npos);
    EXPECT_NE(scripts[3].find("mirzu-first-frame"), std::string::npos);
    // The bridge sends to this platform's IPC origin.
    EXPECT_NE(scripts[0].find("\"" + std::string(kIpcOrigin) + "\""), std::string::npos);

    // The resize frame over the page: a ring along the window's edges, owned by it, following it.
    HWND frame = nullptr;
    ASSERT_TRUE(eventually([&] { return (frame = FindWindowW(L"MirzuResizeFrame", nullptr)); }));
    EXPECT_EQ(GetWindow(frame, GW_OWNER), window);
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(frame) && sameRect(frame, window); }));
    EXPECT_TRUE(inShape(frame, 2, 350));
    EXPECT_TRUE(inShape(frame, 550, 697));
    EXPECT_FALSE(inShape(frame, 550, 350));

    // Every asset, byte for byte as the asset service answers it, through a deferral.
    // The policy's connect-src names what this platform's bridge reaches and nothing else.
    const assets::ServeSettings serving{kAssetOrigin, expected.config.security.csp,
                                        "http://mirzu.localhost/.mirzu-ipc/"};
    ASSERT_EQ(expected.assets.table.entries.size(), 21u);
    for (const auto& asset : expected.assets.table.entries) {
      const std::string url = local + std::string(asset.key);
      const auto want = assets::serveAsset(expected.assets, serving, url);
      const FakeAnswer got = fake().request(FakeRequest{"GET", url, {}, ""}, kPatience);
      ASSERT_EQ(got.kind, FakeAnswer::Kind::Response) << url;
      EXPECT_TRUE(got.deferred) << url;
      EXPECT_EQ(got.status, want.status) << url;
      EXPECT_EQ(got.headers, headerBlock(want.headers)) << url;
      EXPECT_TRUE(got.body == std::string(want.body.begin(), want.body.end())) << url;
      if (asset.key == "/index.html") {
        EXPECT_NE(got.headers.find("Content-Security-Policy: "), std::string::npos);
        EXPECT_NE(got.headers.find("; connect-src http://mirzu.localhost/.mirzu-ipc/;"),
                  std::string::npos);
        EXPECT_EQ(got.headers.find("ipc:"), std::string::npos);
      }
    }

    const std::string label = R"({"label":"main"})";
    // A wrong key: no answer the page can read, the body never read, the window untouched.
    const std::size_t readsBefore = countOf(fake().log(), "read body");
    const FakeAnswer wrongKey =
        pageRequest("window|minimize", "another-run's-key!!!", local, label);
    EXPECT_EQ(wrongKey.kind, FakeAnswer::Kind::Response);
    EXPECT_EQ(wrongKey.headers, "");
    EXPECT_EQ(wrongKey.body, "");
    EXPECT_EQ(countOf(fake().log(), "read body"), readsBefore);
    EXPECT_FALSE(IsIconic(window));
    const auto lines = diagnostics();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find(kKey), std::string::npos);

    // A remote document is refused with the ACL text, even for a granted operation.
    fake().setDocument("https://example.com/");
    const FakeAnswer remote = pageRequest("window|minimize", kKey, "https://example.com", label);
    EXPECT_EQ(remote.status, 403);
    EXPECT_EQ(remote.body, "Command window|minimize not allowed by ACL");
    EXPECT_FALSE(IsIconic(window));
    fake().setDocument(start);

    // Sent by another document than the window's (a sub-frame of another origin): no answer.
    const FakeAnswer subFrame =
        pageRequest("window|minimize", kKey, "https://frame.example", label);
    EXPECT_EQ(subFrame.headers, "");
    EXPECT_EQ(subFrame.body, "");
    // A body over 64 KiB is refused once the key has passed, and changes nothing.
    const FakeAnswer oversized =
        pageRequest("window|minimize", kKey, local, std::string(70 * 1024, ' ') + label);
    EXPECT_EQ(oversized.status, 413);
    EXPECT_FALSE(IsIconic(window));

    // The control's preflight for the bridge's POST from a document of another origin than the
    // IPC address's (the development flavour's).
    const FakeAnswer preflight = fake().request(
        FakeRequest{"OPTIONS", std::string(kIpcOrigin) + "/window%7Cminimize", {}, ""}, kPatience);
    EXPECT_EQ(preflight.status, kPreflightStatus);
    EXPECT_EQ(preflight.headers, headerBlock(preflightHeaders(local)));

    // Granted requests from the local document act on the real window.
    const FakeAnswer minimized = pageRequest("window|minimize", kKey, local, label);
    EXPECT_EQ(minimized.status, 200);
    EXPECT_EQ(minimized.body, "null");
    EXPECT_NE(minimized.headers.find("Access-Control-Allow-Origin: " + local), std::string::npos);
    EXPECT_TRUE(eventually([&] { return IsIconic(window) != FALSE; })) << "not minimized";
    EXPECT_TRUE(fake().waitFor("visible 0", kPatience)) << "the web view stayed visible";
    ShowWindow(window, SW_RESTORE);
    EXPECT_TRUE(fake().waitFor("visible 1", kPatience)) << "the web view stayed hidden";

    // The loaded page hears the window's state, and again at each change of it.
    const auto lastScript = [&] {
      std::string last;
      for (const std::string& line : fake().log())
        if (line.rfind("execute ", 0) == 0) last = line;
      return last;
    };
    const std::string notice =
        R"(execute window.dispatchEvent(new CustomEvent("mirzu:window-state",{detail:{maximized:)";
    // The double's page has loaded once (its navigation completed): the state came with it.
    ASSERT_TRUE(fake().waitForCount("execute ", 1, kPatience)) << "no state after the load";
    EXPECT_EQ(lastScript(), notice + "false}}));");

    EXPECT_EQ(pageRequest("window|toggle_maximize", kKey, local, label).status, 200);
    EXPECT_TRUE(eventually([&] { return IsZoomed(window) != FALSE; })) << "not maximized";
    EXPECT_TRUE(eventually([&] { return !IsWindowVisible(frame); })) << "a frame while maximized";
    ASSERT_TRUE(fake().waitForCount("execute ", 2, kPatience)) << "no state after maximizing";
    EXPECT_EQ(lastScript(), notice + "true}}));");
    EXPECT_EQ(pageRequest("window|toggle_maximize", kKey, local, label).status, 200);
    EXPECT_TRUE(eventually([&] { return IsZoomed(window) == FALSE; })) << "still maximized";
    ASSERT_TRUE(fake().waitForCount("execute ", 3, kPatience)) << "no state after restoring";
    EXPECT_EQ(lastScript(), notice + "false}}));");

    // The controller follows the window's size.
    SetWindowPos(window, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(fake().waitFor("bounds 0,0,900,600", kPatience)) << "bounds did not follow";
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(frame) && sameRect(frame, window); }))
        << "the resize frame did not follow";
    EXPECT_FALSE(inShape(frame, 450, 300));

    // The message channel: the same checks, answered by messages naming the request.
    const std::string key = kKey;
    fake().postMessage(start, R"({"id":2,"cmd":"window|minimize","key":"wrong","args":null})");
    fake().postMessage(start, R"({"id":3,"cmd":"window|internal_toggle_maximize","key":")" + key +
                                  R"(","args":null})");
    ASSERT_TRUE(eventually([] { return !fake().messagesToPage().empty(); }));
    const auto replies = fake().messagesToPage();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(
        replies[0],
        R"({"id":3,"ok":false,"error":"Command window|internal_toggle_maximize not allowed by ACL"})");
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(IsZoomed(window));

    // A toggle carried out by the IPC route whose answer the page never saw comes again over the
    // channel under the same id: answered as done, not toggled a second time.
    FakeRequest toggle;
    toggle.method = "POST";
    toggle.url = std::string(kIpcOrigin) + "/" + encodeCommand("window|toggle_maximize");
    toggle.headers = {{"Content-Type", "application/json"},
                      {"Origin", local},
                      {std::string(kKeyHeader), key},
                      {std::string(kRequestIdHeader), "w.1-1"}};
    toggle.body = label;
    EXPECT_EQ(fake().request(toggle, kPatience).status, 200);
    EXPECT_TRUE(eventually([&] { return IsZoomed(window) != FALSE; })) << "not maximized";
    fake().postMessage(start, R"({"id":4,"cmd":"window|toggle_maximize","key":")" + key +
                                  R"(","args":{"label":"main"},"request":"w.1-1"})");
    ASSERT_TRUE(eventually([] { return fake().messagesToPage().size() == 2; }));
    EXPECT_EQ(fake().messagesToPage()[1], R"({"id":4,"ok":true,"value":null})");
    // A request of its own is carried out.
    fake().postMessage(start, R"({"id":5,"cmd":"window|toggle_maximize","key":")" + key +
                                  R"(","args":{"label":"main"},"request":"w.1-2"})");
    ASSERT_TRUE(eventually([] { return fake().messagesToPage().size() == 3; }));
    EXPECT_TRUE(eventually([&] { return IsZoomed(window) == FALSE; })) << "still maximized";
    EXPECT_EQ(fake().messagesToPage()[1], R"({"id":4,"ok":true,"value":null})");

    // Begin drag is granted (with no button held, no move starts).
    EXPECT_EQ(pageRequest("window|start_dragging", kKey, local, "null").status, 200);

    closed = true;
    EXPECT_EQ(pageRequest("window|close", kKey, local, label).status, 200);
  });
  const int code = app->run();
  driver.join();
  EXPECT_TRUE(closed);
  EXPECT_EQ(code, 0);
  // The window is gone, and with it every object of the control.
  EXPECT_FALSE(IsWindow(fake().parentWindow()));
  EXPECT_EQ(fake().liveObjects(), 0);
  EXPECT_EQ(fake().handlersKeptAfterClose(), 0);
  EXPECT_EQ(fake().wrongThreadCalls(), 0);
  EXPECT_EQ(countOf(fake().log(), "close"), 1u);
  app.reset();
}

// Runs the app with `drive` on a thread of its own once the first navigation has gone out, given
// the window; the window is closed afterwards (or the loop told to end) whatever `drive` did.
void runDriven(App& app, const std::function<void(HWND window)>& drive) {
  const DWORD mainThread = GetCurrentThreadId();
  std::thread driver([&] {
    // A window that `drive` closed has ended the loop already.
    struct EndLoop {
      DWORD mainThread;
      HWND window = nullptr;
      ~EndLoop() {
        if (window && IsWindow(window))
          PostMessageW(window, WM_CLOSE, 0, 0);
        else if (!window)
          PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      }
    } endLoop{mainThread};
    ASSERT_TRUE(fake().waitFor("navigate ", kPatience)) << "no navigation";
    endLoop.window = fake().parentWindow();
    drive(endLoop.window);
  });
  EXPECT_EQ(app.run(), 0);
  driver.join();
}

TEST_F(WebViewBackendTest, RequestFiltersCoverEveryRequestSourceWhereTheRuntimeOffersIt) {
  const std::string filter = "filter " + std::string(kAssetOrigin) + "/* 0";
  struct Case {
    bool offered;
    const char* line;  // the one filter line
  };
  const std::string withKinds = filter + " kinds ffffffff";
  const Case cases[] = {{true, withKinds.c_str()}, {false, filter.c_str()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered ? "offered" : "older runtime");
    fake().clear();
    fake().offerSourceKinds(c.offered);
    auto app = buildApp();
    ASSERT_TRUE(app);
    runDriven(*app, [&](HWND) {
      const auto log = fake().log();
      ASSERT_EQ(countOf(log, "filter "), 1u);
      EXPECT_EQ(log[indexOf(log, "filter ")], c.line);
      EXPECT_EQ(countOf(log, "unexpected slot"), 0u);
      // Served through it all the same.
      const FakeAnswer index = fake().request(
          FakeRequest{"GET", std::string(kAssetOrigin) + "/index.html", {}, ""}, kPatience);
      EXPECT_EQ(index.status, 200);
    });
    app.reset();
    EXPECT_EQ(fake().liveObjects(), 0);
  }
}

// A channel message through which the test knows that everything posted before it was handled.
void roundTrip(const std::string& document, int id) {
  const std::size_t before = fake().messagesToPage().size();
  fake().postMessage(document, R"({"id":)" + std::to_string(id) +
                                   R"(,"cmd":"window|internal_toggle_maximize","key":")" +
                                   std::string(kKey) + R"(","args":null})");
  ASSERT_TRUE(eventually([&] { return fake().messagesToPage().size() > before; }));
}

bool shownBeforeItsPageDrew(const std::vector<std::string>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("window shown before its page drew") != std::string::npos;
  });
}

TEST_F(WebViewBackendTest, TheWindowShowsOnlyOnceItsTopDocumentReportsItsFirstFrame) {
  fake().setPageLoad(testing::PageLoad::Waits);
  auto app = buildApp();
  ASSERT_TRUE(app);
  const std::string start = std::string(kAssetOrigin) + "/index.html";
  runDriven(*app, [&](HWND window) {
    ASSERT_NE(window, nullptr);
    HWND frame = nullptr;
    ASSERT_TRUE(eventually([&] { return (frame = FindWindowW(L"MirzuResizeFrame", nullptr)); }));
    // Made, with its web view, but nothing of it on the screen.
    EXPECT_FALSE(IsWindowVisible(window));
    // A report from a document of another origin does not count.
    fake().postMessage("https://example.com/", "\"mirzu-first-frame\"");
    roundTrip(start, 1);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(IsWindowVisible(frame));
    // The app's own document reports: the window shows, and its resize frame with it.
    fake().postMessage(start, "\"mirzu-first-frame\"");
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }));
    EXPECT_TRUE(eventually([&] { return IsWindowVisible(frame) != FALSE; }));
    // Only the first report counts; a second changes nothing.
    fake().postMessage(start, "\"mirzu-first-frame\"");
    roundTrip(start, 2);
    EXPECT_TRUE(IsWindowVisible(window));
  });
  EXPECT_FALSE(shownBeforeItsPageDrew(diagnostics()));
  app.reset();
  EXPECT_EQ(fake().liveObjects(), 0);
}

TEST_F(WebViewBackendTest, WithoutTheReportTheWindowShowsOnTheFallbacksWithADiagnosticLine) {
  struct Case {
    const char* name;
    testing::PageLoad load;
    std::function<void()> event;  // what the page does; nothing: it stays silent
    const char* why;
  };
  const Case cases[] = {
      {"failed load", testing::PageLoad::Waits, [] { fake().completeNavigation(false); },
       "the page failed to load"},
      {"lost process", testing::PageLoad::Waits, [] { fake().loseProcess(); },
       "a process of the web view ended"},
      {"loaded without report", testing::PageLoad::LoadsSilently, nullptr,
       "no first frame 2 s after the page loaded"},
      {"never loaded", testing::PageLoad::Waits, nullptr,
       "no first frame 10 s after the window was made"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake().clear();
    fake().setPageLoad(c.load);
    {
      std::lock_guard hold(diagnosticsLock_);
      diagnostics_.clear();
    }
    auto app = buildApp();
    ASSERT_TRUE(app);
    runDriven(*app, [&](HWND window) {
      ASSERT_NE(window, nullptr);
      if (c.event) {
        roundTrip(std::string(kAssetOrigin) + "/index.html", 1);
        EXPECT_FALSE(IsWindowVisible(window));
        c.event();
      }
      EXPECT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }));
    });
    const auto lines = diagnostics();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line == std::string("window shown before its page drew: ") + c.why;
    })) << c.why;
    app.reset();
    EXPECT_EQ(fake().liveObjects(), 0);
  }
}

// What the bridge does with one request: its fetch, and where that brings no answer of the
// host's (the fetch fails, or the host's "no answer": a refusal without a word), the channel
// under the same request id. Which route answered is `route`.
struct BridgeOutcome {
  bool settled = false;
  bool ok = false;
  std::string route;
};

BridgeOutcome invokeLikeTheBridge(const std::string& command, const std::string& args,
                                  const std::string& requestId, int messageId) {
  FakeRequest request;
  request.method = "POST";
  request.url = std::string(kIpcOrigin) + "/" + encodeCommand(command);
  request.headers = {{"Content-Type", "application/json"},
                     {std::string(kKeyHeader), kKey},
                     {std::string(kRequestIdHeader), requestId}};
  request.body = args;
  const FakeAnswer answer = fake().fetch(request, kPatience);
  BridgeOutcome outcome;
  if (answer.kind == FakeAnswer::Kind::Hung) return outcome;
  if (answer.kind == FakeAnswer::Kind::Response &&
      (answer.status / 100 == 2 || !answer.body.empty())) {
    outcome.settled = true;
    outcome.ok = answer.status / 100 == 2;
    outcome.route = "ipc";
    return outcome;
  }
  const std::size_t before = fake().messagesToPage().size();
  fake().postMessage(std::string(kAssetOrigin) + "/index.html",
                     R"({"id":)" + std::to_string(messageId) + R"(,"cmd":")" + command +
                         R"(","key":")" + kKey + R"(","args":)" + args + R"(,"request":")" +
                         requestId + R"("})");
  if (!eventually([&] { return fake().messagesToPage().size() > before; })) return outcome;
  const std::string reply = fake().messagesToPage().back();
  outcome.settled = true;
  outcome.ok = reply.find(R"("ok":true)") != std::string::npos;
  outcome.route = "channel";
  return outcome;
}

TEST_F(WebViewBackendTest, TheFourOperationsWorkWhateverTheRuntimeLeavesOutOfTheBridgesRequests) {
  for (int bits = 0; bits < 8; ++bits) {
    testing::FetchQuirks quirks;
    quirks.originLeftOut = (bits & 1) != 0;
    quirks.bodyLeftOut = (bits & 2) != 0;
    quirks.preflightHangs = (bits & 4) != 0;
    const std::string name = std::string(quirks.originLeftOut ? "no Origin" : "Origin") + ", " +
                             (quirks.bodyLeftOut ? "no body" : "body") + ", " +
                             (quirks.preflightHangs ? "preflight hangs" : "preflight answered");
    SCOPED_TRACE(name);
    fake().clear();
    fake().setQuirks(quirks);
    auto app = buildApp();
    ASSERT_TRUE(app);
    bool closed = false;
    runDriven(*app, [&](HWND window) {
      ASSERT_TRUE(eventually([&] { return IsWindowVisible(window) != FALSE; }));
      const std::string label = R"({"label":"main"})";
      // Carried out by the IPC route where the request came whole; by the channel otherwise.
      const std::string route = quirks.originLeftOut || quirks.bodyLeftOut ? "channel" : "ipc";
      int message = 0;
      const auto invoke = [&](const std::string& command, const std::string& args) {
        ++message;
        const BridgeOutcome outcome = invokeLikeTheBridge(
            command, args, "t." + std::to_string(bits) + "-" + std::to_string(message), message);
        EXPECT_TRUE(outcome.settled) << command;
        EXPECT_TRUE(outcome.ok) << command;
        EXPECT_EQ(outcome.route, route) << command;
      };
      invoke("window|minimize", label);
      EXPECT_TRUE(eventually([&] { return IsIconic(window) != FALSE; })) << "not minimized";
      ShowWindow(window, SW_RESTORE);
      invoke("window|toggle_maximize", label);
      EXPECT_TRUE(eventually([&] { return IsZoomed(window) != FALSE; })) << "not maximized";
      invoke("window|toggle_maximize", label);
      EXPECT_TRUE(eventually([&] { return IsZoomed(window) == FALSE; })) << "still maximized";
      invoke("window|start_dragging", "null");
      EXPECT_EQ(countOf(fake().log(), "preflight"), 0u) << "the bridge's requests went elsewhere";
      invoke("window|close", label);
      closed = eventually([&] { return IsWindow(window) == FALSE; });
      EXPECT_TRUE(closed) << "not closed";
    });
    EXPECT_TRUE(closed);
    app.reset();
    EXPECT_EQ(fake().liveObjects(), 0);
  }
}

// Whatever the page or the user does to leave the app's document, the window keeps it, as the
// double's control would otherwise act: a link, a form posted to a loopback server or `location`
// to another address, the start document anew or reloaded, a link or file dragged in from another
// program, a secondary press, a window the page opens. Each refused navigation says so in one
// line.
TEST_F(WebViewBackendTest, TheWindowStaysTheApp) {
  auto app = buildApp();
  ASSERT_TRUE(app);
  const std::string start = std::string(kAssetOrigin) + "/index.html";
  bool closed = false;
  const DWORD mainThread = GetCurrentThreadId();

  std::thread driver([&] {
    struct EndLoop {
      const bool& closed;
      DWORD mainThread;
      ~EndLoop() {
        if (!closed) PostThreadMessageW(mainThread, WM_QUIT, 9, 0);
      }
    } endLoop{closed, mainThread};

    // The shell's own first navigation goes through the same handler, and is let through.
    ASSERT_TRUE(fake().waitFor("document ", kPatience)) << "the start document was not opened";
    const auto opened = fake().log();
    EXPECT_LT(indexOf(opened, "listen navigations"), indexOf(opened, "navigate "));
    EXPECT_LT(indexOf(opened, "setting external-drop 0"), indexOf(opened, "navigate "));
    EXPECT_EQ(opened[indexOf(opened, "document ")], "document " + start);

    struct Attempt {
      const char* what;
      std::string address;
    };
    const Attempt attempts[] = {
        {"a form posted to a loopback server", "http://127.0.0.1:8080/submit"},
        {"a link to another site", "https://example.com/"},
        {"a file", "file:///C:/Users/me/page.html"},
        {"the start document anew", start + "?again"},
        {"a reload", start},
    };
    for (const auto& attempt : attempts) {
      EXPECT_EQ(fake().pageNavigates(attempt.address, kPatience), std::optional<bool>(false))
          << attempt.what;
    }
    EXPECT_EQ(fake().drop("https://example.com/dropped", kPatience), std::optional<bool>(false));
    EXPECT_EQ(fake().drop("file:///C:/Users/me/dropped.html", kPatience),
              std::optional<bool>(false));
    EXPECT_EQ(fake().secondaryPress(kPatience), std::optional<bool>(false)) << "a menu showed";
    EXPECT_EQ(fake().pageOpensWindow("https://example.com/", kPatience),
              std::optional<bool>(false));

    // The document is the app's, and it still works.
    EXPECT_EQ(countOf(fake().log(), "document "), 1u);
    EXPECT_EQ(pageRequest("window|minimize", kKey, std::string(kAssetOrigin), R"({"label":"main"})")
                  .status,
              200);
    // Each refusal is one line naming the address (a burst is throttled to a few a second).
    const auto lines = diagnostics();
    const std::size_t refusals = countOf(lines, "navigation refused");
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, std::size(attempts));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("navigation refused", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("http://127.0.0.1:8080/submit"), std::string::npos)
        << lines.front();

    closed = true;
    PostMessageW(fake().parentWindow(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(app->run(), 0);
  driver.join();
  EXPECT_TRUE(closed);
  EXPECT_EQ(fake().liveObjects(), 0);
  EXPECT_EQ(fake().handlersKeptAfterClose(), 0);
  EXPECT_EQ(fake().wrongThreadCalls(), 0);
}

}  // namespace
}  // namespace mirzu::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
