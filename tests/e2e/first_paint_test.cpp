// The window never shows anything unfinished: sampled from the launch on, every frame of the
// window's place on the screen shows either what was there before the app started or the
// settled page, in both themes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Compositing off is off in the engine's every process: its own switch is in the environment the
// web and network processes start with, not only the web view's policy. With compositing on the
// engine keeps its defaults.
class EnginesSwitch : public ::testing::TestWithParam<const char*> {
 protected:
  Session session;
};

TEST_P(EnginesSwitch, ReachesTheWebAndNetworkProcessesOnlyWithCompositingOff) {
  const bool off = std::string(GetParam()) == "software";
  Environment environment = session.environment();
  environment.set("MIRZU_COMPOSITING", GetParam()).unset("WEBKIT_DISABLE_COMPOSITING_MODE");
  const Session::Started started = session.start(std::move(environment));
  App& app = *started.app;

  // The engine's own processes, by their programs; the host's own environment block stays as
  // it was at exec, whatever the process sets later. One that ended meanwhile is passed over.
  std::set<std::string> engineProcesses;
  for (pid_t process : processTree(app.pid())) {
    std::error_code error;
    const std::string program =
        std::filesystem::read_symlink("/proc/" + std::to_string(process) + "/exe", error)
            .filename()
            .string();
    if (process == app.pid() || !program.starts_with("WebKit")) continue;
    const auto environment = environmentOf(process);
    if (!environment) continue;
    engineProcesses.insert(program);
    const auto value = valueIn(*environment, "WEBKIT_DISABLE_COMPOSITING_MODE");
    if (off)
      EXPECT_EQ(value, std::optional<std::string>("1")) << program;
    else
      EXPECT_EQ(value, std::nullopt) << program;
  }
  EXPECT_EQ(engineProcesses, (std::set<std::string>{"WebKitNetworkProcess", "WebKitWebProcess"}));
}

INSTANTIATE_TEST_SUITE_P(Compositing, EnginesSwitch, ::testing::Values("software", "accelerated"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace mirzu::e2e
