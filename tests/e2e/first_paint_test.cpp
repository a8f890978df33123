// The window never shows anything unfinished: sampled from the launch on, every frame of the
// window's place on the screen shows either what was there before the app started or the
// settled page, in both themes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.hpp"
#include "local_storage.hpp"
#include "page.hpp"
#include "process_tree.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

enum class Theme { Paper, Dark };

constexpr int kWindowWidth = 1100, kWindowHeight = 700;

// One distinct picture of the screen and when it was first seen, from the launch.
struct Frame {
  Shot shot;
  milliseconds seen;
};

class FirstPaint : public ::testing::TestWithParam<Theme> {
 protected:
  // A profile whose stored choice is the dark theme, made through the page's own switch.
  void storeDarkTheme() {
    auto run = session.start();
    auto driver = session.driver(run.window);
    driver.click({200, driver.geometry().height - 84});
    ASSERT_TRUE(waitUntil([&] { return looksDark(session.desktop(), run.window); }, 10s))
        << "the theme switch did not turn the page dark";
    ASSERT_TRUE(storageQuiet(session.profile().data(), 1500ms))
        << "local storage never came to rest";
    driver.click({driver.geometry().width - 20, kBarY});
    const ExitStatus status = run.app->waitExit(10s);
    ASSERT_TRUE(status.exitedWith(0)) << "close: " << status.describe();
  }

  // Samples the screen every few milliseconds until the app's window is up and the picture has
  // not changed for a while; keeps each distinct picture.
  std::vector<Frame> sampleLaunch() {
    Desktop& x = session.desktop();
    const Geometry screen = x.screen();
    std::vector<Frame> frames;
    const auto start = Clock::now();
    // Where the centred window will be, with a margin: less for the server to copy, so the
    // sampling leaves the app more of a small machine.
    constexpr int kMargin = 40;
    const int left = (screen.width - kWindowWidth) / 2 - kMargin;
    const int top = (screen.height - kWindowHeight) / 2 - kMargin;
    auto sample = [&] {
      auto shot = x.screenShot(left, top, kWindowWidth + 2 * kMargin, kWindowHeight + 2 * kMargin);
      if (!shot) throw std::runtime_error("the screen could not be read");
      return std::move(*shot);
    };
    frames.push_back({sample(), 0ms});
    app = std::make_unique<App>(session.profile(), session.desktop());
    auto changed = Clock::now();
    bool windowUp = false;
    const bool settled = waitUntil(
        [&] {
          if (!app->running()) throw std::runtime_error("the app ended:\n" + app->output());
          Shot shot = sample();
          const auto now = Clock::now();
          if (!shot.samePixels(frames.back().shot)) {
            frames.push_back(
                {std::move(shot), std::chrono::duration_cast<milliseconds>(now - start)});
            changed = now;
            if (frames.size() > 200) throw std::runtime_error("the screen never settled");
          }
          windowUp = windowUp || x.findWindow("Mirzu", app->pid()).has_value();
          return windowUp && frames.size() > 1 && now - changed >= 1500ms;
        },
        90s, 2ms);
    if (!settled) throw std::runtime_error("the window never settled:\n" + app->output());
    return frames;
  }

  Session session;
  std::unique_ptr<App> app;
};

TEST_P(FirstPaint, EveryFrameShowsNothingOrTheFinishedPage) {
  const bool dark = GetParam() == Theme::Dark;
  if (dark) storeDarkTheme();
  if (HasFatalFailure()) return;
  session.desktop().movePointer({0, 0});  // no hover state to change the page after it shows

  const std::vector<Frame> frames = sampleLaunch();
  const WindowId window = app->waitWindow(session.desktop());
  ASSERT_EQ(looksDark(session.desktop(), window), dark) << "the settled page is in the wrong theme";

  const Shot& before = frames.front().shot;
  const Shot& finished = frames.back().shot;
  const std::string name = dark ? "dark" : "paper";
  for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
    const Frame& frame = frames[i];
    if (frame.shot.samePixels(before) || frame.shot.samePixels(finished)) continue;
    const std::string file = "first-paint-" + name + "-" + std::to_string(i) + ".ppm";
    frame.shot.writePpm(file);
    ADD_FAILURE() << "frame " << i << " of " << frames.size() << ", seen " << frame.seen.count()
                  << " ms after the launch, is neither the empty screen nor "
                  << "the finished page: " << frame.shot.differingPixels(finished)
                  << " pixels differ from the page; saved as " << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, FirstPaint, ::testing::Values(Theme::Paper, Theme::Dark),
                         [](const auto& info) {
                           return info.param == Theme::Dark ? "Dark" : "Paper";
                         });

// Compositing off is off in the engine's every process: its own switch and GTK's switch for its
// OpenGL are in the environment the web and network processes start with, not only the web
// view's policy, and a GTK switch the user set stays. The host then loads no EGL driver, while the
// web process, which paints with EGL, still does. With compositing on everything keeps its
// defaults.
struct SwitchCase {
  const char* name;
  const char* compositing;
  std::optional<std::string> usersGdkGl;
  std::optional<std::string> engineSwitch;  // WEBKIT_DISABLE_COMPOSITING_MODE in the engine's
  std::optional<std::string> gdkGl;         // GDK_GL there
  bool hostLoadsEglDriver;
};

class EnginesSwitch : public ::testing::TestWithParam<SwitchCase> {
 protected:
  Session session;
};

// The program of a process, by its executable's name; empty once it has ended.
std::string programOf(pid_t process) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", error)
      .filename()
      .string();
}

// Whether the process has an EGL driver mapped: the dispatcher's vendor libraries are named
// libEGL_<vendor>.so (the dispatcher itself is libEGL.so).
bool mapsEglDriver(pid_t process) {
  std::istringstream maps(fileText("/proc/" + std::to_string(process) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.rfind('/');
    if (slash != std::string::npos && line.compare(slash + 1, 7, "libEGL_") == 0) return true;
  }
  return false;
}

TEST_P(EnginesSwitch, ReachesTheEnginesProcessesOnlyWithCompositingOff) {
  const SwitchCase& c = GetParam();
  Environment environment = session.environment();
  environment.set("MIRZU_COMPOSITING", c.compositing)
      .unset("WEBKIT_DISABLE_COMPOSITING_MODE")
      .unset("GDK_GL")
      .unset("__EGL_VENDOR_LIBRARY_FILENAMES");
  if (c.usersGdkGl) environment.set("GDK_GL", *c.usersGdkGl);
  const Session::Started started = session.start(std::move(environment));
  App& app = *started.app;

  // The engine's own processes, by their programs; the host's own environment block stays as
  // it was at exec, whatever the process sets later. One that ended meanwhile is passed over.
  std::set<std::string> engineProcesses;
  for (pid_t process : processTree(app.pid())) {
    const std::string program = programOf(process);
    if (process == app.pid() || !program.starts_with("WebKit")) continue;
    const auto environment = environmentOf(process);
    if (!environment) continue;
    engineProcesses.insert(program);
    EXPECT_EQ(valueIn(*environment, "WEBKIT_DISABLE_COMPOSITING_MODE"), c.engineSwitch) << program;
    EXPECT_EQ(valueIn(*environment, "GDK_GL"), c.gdkGl) << program;
    EXPECT_EQ(valueIn(*environment, "__EGL_VENDOR_LIBRARY_FILENAMES"), std::nullopt) << program;
    if (program == "WebKitWebProcess") {
      EXPECT_TRUE(mapsEglDriver(process)) << "the web process paints without an EGL driver";
    }
  }
  EXPECT_EQ(engineProcesses, (std::set<std::string>{"WebKitNetworkProcess", "WebKitWebProcess"}));
  EXPECT_EQ(mapsEglDriver(app.pid()), c.hostLoadsEglDriver);
}

INSTANTIATE_TEST_SUITE_P(Compositing, EnginesSwitch,
                         ::testing::Values(SwitchCase{"software", "software", std::nullopt, "1",
                                                      "disable", false},
                                           SwitchCase{"softwareWithTheUsersGdkGl", "software",
                                                      "gles", "1", "gles", false},
                                           SwitchCase{"accelerated", "accelerated", std::nullopt,
                                                      std::nullopt, std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::e2e
