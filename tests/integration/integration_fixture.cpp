/*
 * Runs the GTK tests against a private X display and a throwaway home directory, and drives a real
 * app window from inside its own main loop. The environment prepares the process once, before the
 * first test; each test then builds an app in SetUp and hands runWith a scenario, which is posted
 * to the loop and called with the loaded window. Scenarios wait by pumping the default main
 * context, so page scripts, their callbacks and the app's own work advance on the same thread
 * while a test blocks.
 */
#include "integration_fixture.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "assets/asset_table.hpp"
#include "shell/builder.hpp"
#include "x_display.hpp"

namespace mirzu::shell {
namespace {

class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<XDisplay>();
    setenv("DISPLAY", display_->name().c_str(), 1);
    // With this left set, GDK could choose the Wayland session over the private X display.
    unsetenv("WAYLAND_DISPLAY");
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "mirzu-integration.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp: " << std::strerror(errno);
    const std::filesystem::path home = pattern;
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

// What one script run reports back. Shared with the callback, which may come after the caller
// gave up waiting: it must never write into a stack frame that is gone.
struct ScriptRun {
  bool done = false;
  std::string text;
};

void onScriptFinished(GObject* source, GAsyncResult* async, gpointer data) {
  // Takes over the heap-allocated handle made in runInPage, so it is freed on both the value and
  // the error path.
  std::unique_ptr<std::shared_ptr<ScriptRun>> run(static_cast<std::shared_ptr<ScriptRun>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
  if (value) {
    // Values arrive in JavaScript's string form: null becomes "null". Scripts that return arrays
    // stringify them first.
    gchar* text = jsc_value_to_string(value);
    (*run)->text = text;
    g_free(text);
    g_object_unref(value);
  } else {
    (*run)->text = std::string("script error: ") + error->message;
    g_error_free(error);
  }
  (*run)->done = true;
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds even with a
  // zero limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Must not block: with no events pending, a blocking iteration could sleep past the deadline.
    // The short sleep keeps the loop from spinning.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

std::string runInPage(WebKitWebView* webView, const std::string& body, const char* world,
                      std::chrono::milliseconds limit) {
  auto run = std::make_shared<ScriptRun>();
  webkit_web_view_call_async_javascript_function(webView, body.c_str(), -1, nullptr, world, nullptr,
                                                 nullptr, onScriptFinished,
                                                 new std::shared_ptr<ScriptRun>(run));
  // The script is not cancelled here; a late result goes into the shared record and is dropped
  // with it.
  if (!pumpUntil([&] { return run->done; }, limit)) return "timed out";
  return run->text;
}

// Without a callback, the script's result and its errors go unreported.
void startInPage(WebKitWebView* webView, const std::string& body) {
  webkit_web_view_call_async_javascript_function(webView, body.c_str(), -1, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

// Escapes only quotes and backslashes, so a"b becomes "a\"b"; the text must contain no line
// breaks.
std::string jsString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

ShellIntegration::ShellIntegration() : key_(Builder::withDefaults().requestKey()) {}

void ShellIntegration::SetUp() {
  AppOptions options;
  options.backend = [this](ShellEvents& events) {
    auto backend = createPlatformBackend(events);
    // A borrowed pointer: ownership leaves with the returned result.
    if (backend.ok()) backend_ = static_cast<gtk::GtkBackend*>(backend.value().get());
    return backend;
  };
  options.setupFailed = [](const std::string& reason) { FAIL() << "set-up failed: " << reason; };
  // The page requests' lines are what the tests look at; the window's own (a reveal by a
  // fallback on a slow machine) go apart.
  options.diagnostic = [this](std::string_view line) {
    (line.find("page request") != std::string_view::npos ? diagnostics_ : windowDiagnostics_)
        .emplace_back(line);
  };
  options.profile.ephemeral = true;
  config::Context context = config::generateContext(assets::embeddedAssets());
  // Runs after the defaults and before the build, so a derived fixture can replace them. One that
  // replaces the backend must set backend_ itself, since runWith posts through it.
  configure(context, options);
  auto app = App::build(Builder(key_), std::move(context), std::move(options));
  ASSERT_TRUE(app.ok()) << app.error().reason;
  app_ = std::move(app.value());
}

int ShellIntegration::runWith(std::function<void(gtk::MainWindow&)> scenario) {
  backend_->postToMain([this, scenario = std::move(scenario)] {
    // This task was queued before the loop made its windows: wait for them here.
    ASSERT_TRUE(
        pumpUntil([this] { return window() && loaded(window()); }, std::chrono::seconds(30)))
        << "the page did not load: "
        << (window() ? window()->documentUri() +
                           (webkit_web_view_is_loading(window()->webView()) ? " (loading)" : "")
                     : std::string("no window"));
    scenario(*window());
    // Looked up again because the scenario may have closed the window.
    if (window()) window()->close();
  });
  return app_->run();
}

bool ShellIntegration::loaded(gtk::MainWindow* window) {
  return !window->documentUri().empty() && !webkit_web_view_is_loading(window->webView());
}

bool ShellIntegration::navigate(gtk::MainWindow& window, const std::string& url) {
  webkit_web_view_load_uri(window.webView(), url.c_str());
  // Comparing the address keeps the previous page from counting as the new one. The match is
  // exact, so a redirect elsewhere ends in false after 20 seconds.
  return pumpUntil([&] { return window.documentUri() == url && loaded(&window); },
                   std::chrono::seconds(20));
}

}  // namespace mirzu::shell

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new mirzu::shell::DisplayEnvironment);
  return RUN_ALL_TESTS();
}
