/*
 * Measures what a script run costs this process in resident memory and main-loop delay. measure()
 * ties the parts together: it resets the sampler, whose own thread keeps raising a shared atomic
 * peak, then holds a timer probe alive while runScript() pumps the default main context until the
 * script settles. That pumping is also what lets the probe tick, so both belong on the loop's
 * thread. The environment set-up has to come before GTK is initialised, which reads the display
 * then.
 */
#include "flood_meters.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace mirzu::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPeriodMs = 10;

struct ScriptRun {
  bool done = false;
  std::string text;
};

}  // namespace

double residentMiB() {
  // The second field of statm is the resident size in pages: 25600 pages of 4096 bytes give 100
  // MiB. If the read fails, the result is 0.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The thread starts at once and uses both atomics, so thread_ must stay the last member declared:
// members are initialised in that order.
ResidentSampler::ResidentSampler() : thread_([this] { sample(); }) {}

ResidentSampler::~ResidentSampler() {
  // Set before the join, which would otherwise never return; the wait is about one sampling pause.
  stopping_ = true;
  thread_.join();
}

void ResidentSampler::reset() {
  // Starts from the current size rather than zero, so a peak read before the next sample is still
  // meaningful.
  peakKiB_ = static_cast<long>(residentMiB() * 1024);
}

double ResidentSampler::peakMiB() const {
  return static_cast<double>(peakKiB_.load()) / 1024.0;
}

void ResidentSampler::sample() {
  while (!stopping_) {
    const long now = static_cast<long>(residentMiB() * 1024);
    long seen = peakKiB_.load();
    // A failed exchange reloads seen, so a reset() landing in between is compared afresh instead
    // of overwritten blindly.
    while (now > seen && !peakKiB_.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

LatenessProbe::LatenessProbe() : last_(Clock::now()) {
  source_ = g_timeout_add(kPeriodMs, &LatenessProbe::tick, this);
}

LatenessProbe::~LatenessProbe() {
  g_source_remove(source_);
}

int LatenessProbe::tick(void* data) {
  auto* self = static_cast<LatenessProbe*>(data);
  const auto now = Clock::now();
  // Lateness is the gap since the previous tick less the period: ticks 130 ms apart count as 120
  // ms late, and once in over100_.
  const double late =
      std::chrono::duration<double, std::milli>(now - self->last_).count() - kPeriodMs;
  self->worst_ = std::max(self->worst_, late);
  if (late > 100) ++self->over100_;
  self->last_ = now;
  return G_SOURCE_CONTINUE;
}

std::string runScript(WebKitWebView* view, const std::string& body, const char* world) {
  auto run = std::make_shared<ScriptRun>();
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, world, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes over the heap-held shared_ptr passed as user data, so it is freed on either
        // outcome.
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

Measured measure(ResidentSampler& sampler, WebKitWebView* view, const std::string& body,
                 const char* world) {
  Measured out;
  out.beforeMiB = residentMiB();
  sampler.reset();
  const auto start = Clock::now();
  {
    // Scoped so that the timer is removed before the closing figures are taken.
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
  // Flushed so a finished row is out even if a later case ends the process.
  std::fflush(stdout);
}

std::string realtimeThreads() {
  std::string names;
  int count = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const pid_t thread = static_cast<pid_t>(std::atol(task.path().filename().c_str()));
    // The engine asks for its policy with SCHED_RESET_ON_FORK, which comes back with it.
    const int policy = sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
    // A thread that has ended meanwhile yields -1, which matches neither policy and is skipped.
    if (policy != SCHED_RR && policy != SCHED_FIFO) continue;
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names += (count++ ? ", " : "") + name;
  }
  return std::to_string(count) + (count ? " (" + names + ")" : "");
}

FloodOptions readFloodOptions(int argc, char** argv) {
  FloodOptions options;
  // Reads name and value in pairs; unknown names are skipped with their value, and a trailing name
  // without one leaves its default.
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--messages") == 0) options.messages = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--size") == 0) options.size = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--in-flight") == 0) options.inFlight = std::atol(argv[i + 1]);
  }
  return options;
}

std::string useDisplayAndFreshProfile(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::string home = (std::filesystem::temp_directory_path() / "mirzu-flood.XXXXXX").string();
  // mkdtemp replaces the X's in place, so home then holds the real path.
  if (!mkdtemp(home.data())) return {};
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  return home;
}

}  // namespace mirzu::bench
