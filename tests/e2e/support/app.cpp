/*
 * Gives each run of the program its own environment and log, starts it, and waits until it
 * executes or shows its window. A profile supplies the folders and the next log path, and
 * constructing an App spawns the process with them. Both waits also stop when the process ends, so
 * an early exit does not use up the whole limit.
 */
#include "app.hpp"

#include <cstdlib>
#include <stdexcept>

namespace mirzu::e2e {

Profile::Profile() {
  std::filesystem::create_directories(home());
  std::filesystem::create_directories(runtime());
  // XDG requires the runtime folder to be open to its owner alone, whatever the umask left.
  std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
}

// Counts up before naming, so the first run writes app-1.log and a restart on the same profile
// gets app-2.log.
std::filesystem::path Profile::nextLogFile() {
  return folder_.path() / ("app-" + std::to_string(++runs_) + ".log");
}

Environment Profile::environment(const Desktop& desktop) const {
  return desktop.appEnvironment(environment());
}

Environment Profile::environment() const {
  Environment environment = Environment::inherited();
  // The display variables go, so that a run without a desktop cannot reach the one the tests were
  // started from.
  environment.unset("DISPLAY")
      .unset("WAYLAND_DISPLAY")
      .unset("GDK_BACKEND")
      .set("HOME", home().string())
      .set("XDG_DATA_HOME", data().string())
      .set("XDG_CACHE_HOME", (home() / "cache").string())
      .set("XDG_CONFIG_HOME", (home() / "config").string())
      .set("XDG_RUNTIME_DIR", runtime().string());
  return environment;
}

std::string mirzuExecutable() {
  const char* path = std::getenv("MIRZU");
  // An empty MIRZU counts as unset.
  if (path == nullptr || *path == '\0') return MIRZU_BUILT_EXECUTABLE;
  return path;
}

std::filesystem::path mirzuProgram() {
  const std::string executable = mirzuExecutable();
  if (executable == MIRZU_BUILT_EXECUTABLE) return MIRZU_BUILT_PROGRAM;
  return executable;
}

App::App(Profile& profile, const Desktop& desktop) : App(profile, profile.environment(desktop)) {}

App::App(Profile& profile, Environment environment)
    : App(profile, std::move(environment), mirzuExecutable()) {}

App::App(Profile& profile, Environment environment, const std::string& executable)
    : log_(profile.nextLogFile()),
      process_(SpawnRequest{
          .argv = {executable}, .environment = std::move(environment), .outputFile = log_}) {}

bool App::waitExecuting(const std::filesystem::path& program, milliseconds limit) {
  const std::filesystem::path image = "/proc/" + std::to_string(pid()) + "/exe";
  bool executing = false;
  // A fine poll: the moment it finds is where the callers place a signal.
  waitUntil(
      [&] {
        // With an error code, a failed lookup reads as not yet executing instead of throwing out
        // of the poll.
        std::error_code error;
        executing = std::filesystem::equivalent(image, program, error);
        return executing || !running();
      },
      limit, 1ms);
  return executing;
}

WindowId App::waitWindow(Desktop& desktop) {
  WindowId found = 0;
  const bool shown = waitUntil(
      [&] {
        found = desktop.findWindow("Mirzu", pid()).value_or(0);
        return found != 0 || !running();
      },
      60s);
  // A zero id with shown true means the process ended; with shown false, the 60 s ran out.
  if (found != 0) return found;
  if (!shown) throw std::runtime_error("no window titled Mirzu appeared; app output:\n" + output());
  throw std::runtime_error("the app ended (" + process_.waitExit(0ms).describe() +
                           ") before showing its window; app output:\n" + output());
}

}  // namespace mirzu::e2e
