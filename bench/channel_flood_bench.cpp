// The fallback channel under a flood, in the real window: the shell in-process on an X display of
// its own, the page from the embedded assets. Each case reports the host's resident size (this
// process; the web process is the page's own) before, at its peak and after, sampled every 2 ms
// from a thread of its own, and the most a 10 ms timer of the host's loop fired late meanwhile.
//
//   mirzu_bench_channel_flood [--messages N] [--size BYTES]
//
// Cases: one 64 MiB message sent the page's way (through the shell world's relay); N messages of
// BYTES each (default 20,000 of 60 KiB) the page's way, every one answered; last, as it leaves
// the engine's copy behind, the 64 MiB message posted straight from the shell's world, past the
// relay (what reaches the host then is the engine's deserialized copy of it).
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "assets/asset_table.hpp"
#include "config/context.hpp"
#include "shell/app.hpp"
#include "shell/builder.hpp"
#include "shell/gtk/backend.hpp"
#include "shell/gtk/main_window.hpp"
#include "x_display.hpp"

namespace {

using namespace mirzu;
using Clock = std::chrono::steady_clock;

double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The peak resident size since the last reset, sampled from a thread of its own so that a busy
// loop does not hide it.
class ResidentSampler {
 public:
  ResidentSampler() : thread_([this] { sample(); }) {}
  ~ResidentSampler() {
    stopping_ = true;
    thread_.join();
  }
  void reset() { peakKiB_ = static_cast<long>(residentMiB() * 1024); }
  double peakMiB() const { return static_cast<double>(peakKiB_.load()) / 1024.0; }

 private:
  void sample() {
    while (!stopping_) {
      const long now = static_cast<long>(residentMiB() * 1024);
      long seen = peakKiB_.load();
      while (now > seen && !peakKiB_.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::atomic<long> peakKiB_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// A 10 ms timer of the host's loop, and the most it fired late.
class LatenessProbe {
 public:
  LatenessProbe() : last_(Clock::now()) {
    source_ = g_timeout_add(kPeriodMs, &LatenessProbe::tick, this);
  }
  ~LatenessProbe() { g_source_remove(source_); }
  double worstMs() const { return worst_; }
  int over100() const { return over100_; }

 private:
  static constexpr int kPeriodMs = 10;
  static gboolean tick(gpointer data) {
    auto* self = static_cast<LatenessProbe*>(data);
    const auto now = Clock::now();
    const double late =
        std::chrono::duration<double, std::milli>(now - self->last_).count() - kPeriodMs;
    self->worst_ = std::max(self->worst_, late);
    if (late > 100) ++self->over100_;
    self->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point last_;
  double worst_ = 0;
  int over100_ = 0;
};

struct ScriptRun {
  bool done = false;
  std::string text;
};

// Runs an async function body in the page (or the named world) and pumps the loop until it ends.
std::string runScript(WebKitWebView* view, const std::string& body, const char* world = nullptr) {
  auto run = std::make_shared<ScriptRun>();
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<ScriptRun>> run(
            static_cast<std::shared_ptr<ScriptRun>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          (*run)->text = text;
          g_free(text);
          g_object_unref(value);
        } else {
          (*run)->text = std::string("script error: ") + error->message;
          g_error_free(error);
        }
        (*run)->done = true;
      },
      new std::shared_ptr<ScriptRun>(run));
  while (!run->done) g_main_context_iteration(nullptr, TRUE);
  return run->text;
}

struct Measured {
  std::string outcome;
  double beforeMiB = 0;
  double peakMiB = 0;
  double afterMiB = 0;
  double seconds = 0;
  double timerLateMs = 0;
  int timerLateOver100 = 0;
};

Measured measure(ResidentSampler& sampler, WebKitWebView* view, const std::string& body,
                 const char* world = nullptr) {
  Measured out;
  out.beforeMiB = residentMiB();
  sampler.reset();
  const auto start = Clock::now();
  {
    LatenessProbe probe;
    out.outcome = runScript(view, body, world);
    out.timerLateMs = probe.worstMs();
    out.timerLateOver100 = probe.over100();
  }
  out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  out.afterMiB = residentMiB();
  out.peakMiB = sampler.peakMiB();
  return out;
}

void report(const char* name, const Measured& m) {
  std::printf(
      "%-34s before %7.1f MiB  peak %7.1f MiB (%+7.1f)  after %7.1f MiB (%+7.1f)  %6.2f s  "
      "timer late at most %6.1f ms (%d times over 100 ms)  -> %s\n",
      name, m.beforeMiB, m.peakMiB, m.peakMiB - m.beforeMiB, m.afterMiB, m.afterMiB - m.beforeMiB,
      m.seconds, m.timerLateMs, m.timerLateOver100, m.outcome.substr(0, 80).c_str());
  std::fflush(stdout);
}

// The page's way onto the channel: an event the shell's world relays. Resolves once `count`
// replies of the bridge's kind came back.
std::string pageFlood(long count, long size) {
  return "const count = " + std::to_string(count) + ", size = " + std::to_string(size) +
         ";"
         " const body = JSON.stringify('x'.repeat(Math.max(0, size - 2)));"
         " let answered = 0, refused = 0;"
         " return await new Promise((resolve) => {"
         "  addEventListener('mirzu:channel-reply', (e) => {"
         "   const [id, ok] = JSON.parse(e.detail); if (id < 1e9) return;"
         "   ok ? ++answered : ++refused;"
         "   if (answered + refused === count) resolve(answered + ' answered, ' + refused + "
         "' refused');"
         "  });"
         "  for (let i = 0; i < count; ++i) dispatchEvent(new CustomEvent('mirzu:channel-request',"
         "   {detail: JSON.stringify([1e9 + i, 'window|internal_toggle_maximize', body])}));"
         " });";
}

}  // namespace

int main(int argc, char** argv) {
  long messages = 20000;
  long size = 60 * 1024;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--messages") == 0) messages = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--size") == 0) size = std::atol(argv[i + 1]);
  }

  XDisplay display;
  setenv("DISPLAY", display.name().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::string home = (std::filesystem::temp_directory_path() / "mirzu-flood.XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);

  shell::gtk::GtkBackend* backend = nullptr;
  shell::AppOptions options;
  options.backend = [&](shell::ShellEvents& events) {
    auto made = shell::createPlatformBackend(events);
    if (made.has_value()) backend = static_cast<shell::gtk::GtkBackend*>(made.value().get());
    return made;
  };
  options.setupFailed = [](const std::string& reason) {
    std::fprintf(stderr, "set-up failed: %s\n", reason.c_str());
    std::exit(1);
  };
  long lines = 0;
  options.diagnostic = [&](std::string_view) { ++lines; };
  options.profile.ephemeral = true;
  const std::string key = shell::Builder::withDefaults().requestKey();
  auto app = shell::App::build(
      shell::Builder(key), config::generateContext(assets::embeddedAssets()), std::move(options));
  if (!app.has_value()) return 1;

  ResidentSampler sampler;
  backend->postToMain([&] {
    shell::gtk::MainWindow* window = nullptr;
    while (!(window = backend->windowById(1)) || window->documentUri().empty() ||
           webkit_web_view_is_loading(window->webView()))
      g_main_context_iteration(nullptr, TRUE);
    WebKitWebView* view = window->webView();
    // Settled first: the page's own start-up is not the flood's.
    runScript(view, "await new Promise((resolve) => setTimeout(resolve, 500)); return 1");

    const std::string big = "const body = 'x'.repeat(64 * 1024 * 1024);";
    report("64 MiB message, the page's way",
           measure(sampler, view,
                   big + "return await new Promise((resolve) => {"
                         " addEventListener('mirzu:channel-reply', (e) => resolve(e.detail));"
                         " dispatchEvent(new CustomEvent('mirzu:channel-request', {detail:"
                         " JSON.stringify([1, 'window|internal_toggle_maximize', body])})); })"));
    const std::string name =
        std::to_string(messages) + " messages of " + std::to_string(size) + " B, the page's way";
    report(name.c_str(), measure(sampler, view, pageFlood(messages, size)));
    report("64 MiB message, past the relay",
           measure(sampler, view,
                   big +
                       "return await window.webkit.messageHandlers.mirzuIpc.postMessage({cmd:"
                       " 'window|internal_toggle_maximize', key: '" +
                       key +
                       "', body, document: location.href}).then(() => 'answered',"
                       " (e) => String(e.message));",
                   "mirzu-shell"));
    std::printf("diagnostic lines: %ld\n", lines);
    window->close();
  });
  const int code = app.value()->run();
  app.value().reset();
  std::filesystem::remove_all(home);
  return code;
}
