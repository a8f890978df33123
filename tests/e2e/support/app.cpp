#include "app.hpp"

#include <cstdlib>
#include <stdexcept>

namespace mirzu::e2e {

Profile::Profile() {
  std::filesystem::create_directories(home());
}

std::filesystem::path Profile::nextLogFile() {
  return folder_.path() / ("app-" + std::to_string(++runs_) + ".log");
}

Environment Profile::environment(const std::string& display) const {
  Environment environment = Environment::inherited();
  environment.set("DISPLAY", display)
      .unset("WAYLAND_DISPLAY")
      .set("HOME", home().string())
      .set("XDG_DATA_HOME", data().string())
      .set("XDG_CACHE_HOME", (home() / "cache").string())
      .set("XDG_CONFIG_HOME", (home() / "config").string());
  return environment;
}

std::string mirzuExecutable() {
  const char* path = std::getenv("MIRZU");
  if (path == nullptr || *path == '\0')
    throw std::runtime_error("MIRZU must name the built mirzu executable");
  return path;
}

App::App(Profile& profile, const std::string& display)
    : App(profile, profile.environment(display)) {}

App::App(Profile& profile, Environment environment)
    : App(profile, std::move(environment), mirzuExecutable()) {}

App::App(Profile& profile, Environment environment, const std::string& executable)
    : log_(profile.nextLogFile()),
      process_(SpawnRequest{
          .argv = {executable}, .environment = std::move(environment), .outputFile = log_}) {}

Window App::waitWindow(XConnection& x) {
  Window found = 0;
  const bool shown = waitUntil(
      [&] {
        const auto windows = x.viewableWindowsNamed("Mirzu", pid());
        if (!windows.empty()) found = windows.front();
        return found != 0 || !running();
      },
      60s);
  if (found != 0) return found;
  if (!shown) throw std::runtime_error("no window titled Mirzu appeared; app output:\n" + output());
  throw std::runtime_error("the app ended (" + process_.waitExit(0ms).describe() +
                           ") before showing its window; app output:\n" + output());
}

}  // namespace mirzu::e2e
