// The real window against Chromium: each state the user reaches by hand (start, navigation, theme
// change, maximize and restore, a live edge resize) must look as Chromium draws the same state
// through build/serve-assets, glyph antialiasing aside, with the scan-line overlay intact. In both
// of the web view's compositing modes: software is what a machine without a GPU gets, accelerated
// what one with a GPU gets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "comparison.hpp"
#include "page.hpp"
#include "picture.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

// The overlay's colour in each theme (the --scan token).
constexpr ScanColour kPaperScan{{0x2B, 0x28, 0x22}, 0x08};
constexpr ScanColour kDarkScan{{0x00, 0x00, 0x00}, 0x2E};

std::filesystem::path failureDir() {
  return std::filesystem::temp_directory_path() / "mirzu-window-visual";
}

class Visual : public ::testing::TestWithParam<const char*> {
 protected:
  // Waits until the window shows the state `name` as Chromium draws it, then checks the overlay.
  // The pointer goes to the screen's bottom-left corner first: hover colours are not the state.
  // Returns the state's reference, for the next click.
  Reference expectShows(const std::string& name) {
    const ScanColour scan = name.find("-dark-") != std::string::npos ? kDarkScan : kPaperScan;
    Reference reference = Reference::load(name);
    x.movePointer({0, x.screen().height - 1});
    Picture window;
    Comparison last;
    const bool shown = waitUntil(
        [&] {
          const auto shot = x.shot(run.window);
          if (!shot) return false;
          window = Picture::ofShot(*shot);
          last = compare(window, reference);
          return last.matches();
        },
        20s, 100ms);
    if (!shown) {
      const std::string file = name + "-" + GetParam();
      std::filesystem::create_directories(failureDir());
      window.writePng(failureDir() / (file + ".window.png"));
      last.difference.writePng(failureDir() / (file + ".difference.png"));
      ADD_FAILURE()
          << name << ": the window does not look as Chromium draws it: " << last.describe()
          << "\nsee " << (failureDir() / file).string()
          << ".{window,difference}.png (differences in red, in text in blue)\napp output:\n"
          << run.app->output();
    }
    const Desk desk = Desk::ofWindow(window.width(), window.height());
    const ScanLines lines = checkScanLines(window, {desk.left, desk.top, desk.width, desk.height},
                                           scan, reference.textAreas());
    EXPECT_EQ(lines.wrong, 0) << name << ": " << lines.describe();
    // Most of the desk is bare fill: a third of its rows are lines there.
    EXPECT_GT(lines.right, static_cast<long>(desk.width) * desk.height / 6)
        << name << ": " << lines.describe();
    if (std::string(GetParam()) == "software") saveForTheReadme(name, window);
    return reference;
  }

  // From the state `shown`, a click on each step's text, then that step's state.
  struct Step {
    const char* click;
    const char* shows;
  };
  void walk(Reference shown, std::initializer_list<Step> steps) {
    for (const Step& step : steps) {
      driver.click(shown.find(step.click).centre());
      shown = expectShows(step.shows);
    }
  }

  // With UPDATE_SCREENSHOTS=1 the default-size pictures become the README's screenshots.
  static void saveForTheReadme(const std::string& name, const Picture& window) {
    const char* update = std::getenv("UPDATE_SCREENSHOTS");
    if (update == nullptr || std::string(update) != "1") return;
    const std::string suffix = "-1100x700";
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return;
    window.writePng(std::filesystem::path(MIRZU_SOURCE_DIR) / "docs" /
                    (name.substr(0, name.size() - suffix.size()) + ".png"));
  }

  // The app in the compositing mode under test, painted.
  Session::Started start() {
    Environment environment = session.environment();
    environment.set("MIRZU_COMPOSITING", GetParam());
    Session::Started started{std::make_unique<App>(session.profile(), std::move(environment)), 0};
    started.window = started.app->waitWindow(session.desktop());
    waitForPaint(session.desktop(), started.window);
    return started;
  }

  Session session;
  Session::Started run = start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
};

// From the page as it opens: Timers, the theme, "← Home", and Timers again: the reported banding
// case, home → Timers in the dark theme, comes last.
TEST_P(Visual, BothScreensInBothThemesAtTheDefaultSize) {
  const Reference start = expectShows("home-paper-1100x700");
  walk(start, {{"Timers", "section-paper-1100x700"},
               {"Theme", "section-dark-1100x700"},
               {"\u2190 Home", "home-dark-1100x700"},
               {"Timers", "section-dark-1100x700"}});
}

TEST_P(Visual, BothScreensInBothThemesMaximizedAndRestored) {
  if (!x.canMaximize()) GTEST_SKIP() << "this compositor keeps floating windows unmaximized";
  // The first click waits for the page to stand ready, as a person's would.
  const Reference start = expectShows("home-paper-1100x700");
  walk(start, {{"\u25A1", "home-paper-1920x1080"},
               {"Timers", "section-paper-1920x1080"},
               {"Theme", "section-dark-1920x1080"},
               {"\u2190 Home", "home-dark-1920x1080"},
               {"\u25A1", "home-dark-1100x700"}});
}

TEST_P(Visual, AfterALiveEdgeResize) {
  expectShows("home-paper-1100x700");
  const Geometry start = driver.geometry();
  Geometry wider{start.x, start.y, start.width + 200, start.height};
  ASSERT_TRUE(driver.dragTo({start.width - 3, start.height / 2}, {200, 0}, wider))
      << "the right edge did not follow: " << driver.geometry().describe();
  Geometry taller{wider.x, wider.y, wider.width, wider.height + 60};
  ASSERT_TRUE(driver.dragTo({wider.width / 2, wider.height - 3}, {0, 60}, taller))
      << "the bottom edge did not follow: " << driver.geometry().describe();
  expectShows("home-paper-1300x760");
}

INSTANTIATE_TEST_SUITE_P(Compositing, Visual, ::testing::Values("software", "accelerated"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace mirzu::e2e
