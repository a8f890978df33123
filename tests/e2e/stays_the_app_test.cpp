// Gestures that are not the app's own leave it exactly as it was on screen: a link or a file
// dropped from another program, a secondary press on the title bar or on the page. Input is
// handled in order, so each gesture is followed by a round trip whose every step must show (a
// section opened from the tree, then home again): whatever the gesture did is done by then, and
// the window's picture must be the one from before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "drag_source.hpp"
#include "page.hpp"
#include "session.hpp"
#include "temp_dir.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

class StaysTheApp : public ::testing::Test {
 protected:
  Shot wholeWindow() {
    auto shot = x.shot(run.window);
    if (!shot) throw std::runtime_error("cannot read the window's pixels");
    return std::move(*shot);
  }

  // The window's picture once two in a row agree, the pointer off it: hover is not the state.
  Shot settledPicture() {
    x.movePointer({x.screen().width - 1, x.screen().height - 1});
    std::optional<Shot> last;
    std::optional<Shot> settled;
    waitUntil(
        [&] {
          Shot now = wholeWindow();
          if (last && last->samePixels(now)) {
            settled = std::move(now);
            return true;
          }
          last = std::move(now);
          return false;
        },
        20s, 200ms);
    if (!settled) throw std::runtime_error("the window's picture never settled");
    return std::move(*settled);
  }

  // The home layout, settled, as the app opens.
  Shot homeAtStart() {
    if (!waitUntil([&] { return homeLayoutShown(wholeWindow()); }, 20s))
      throw std::runtime_error("no home layout at start");
    return settledPicture();
  }

  // The sentinel: the tree's second entry opens its section and "← Home" brings home back.
  void roundTrip() {
    const auto entry = treeEntry(wholeWindow(), 1);
    if (!entry) FAIL() << "the tree does not show its entries";
    driver.click(*entry);
    ASSERT_TRUE(waitUntil([&] { return sectionLayoutShown(wholeWindow()); }, 15s))
        << "the tree's entry did not open its section\napp output:\n"
        << run.app->output();
    driver.click(homeLink(wholeWindow()));
    ASSERT_TRUE(waitUntil([&] { return homeLayoutShown(wholeWindow()); }, 15s))
        << "\"← Home\" did not bring the home layout back\napp output:\n"
        << run.app->output();
  }

  void expectAsBefore(const Shot& before, const std::string& what) {
    const Shot after = settledPicture();
    if (after.samePixels(before)) return;
    const auto dir = std::filesystem::temp_directory_path() / "mirzu-stays-the-app";
    std::filesystem::create_directories(dir);
    before.writePpm(dir / (what + ".before.ppm"));
    after.writePpm(dir / (what + ".after.ppm"));
    ADD_FAILURE() << what << ": " << after.differingPixels(before)
                  << " pixels differ from the picture before (see " << dir.string() << ")"
                  << "\napp output:\n"
                  << run.app->output();
  }

  Session session;
  Session::Started run = session.start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
};

// What is dragged onto the window: "FILE" stands for a page of the test's own, on disk.
struct Dropped {
  const char* name;
  const char* address;
};

class Drop : public StaysTheApp, public ::testing::WithParamInterface<Dropped> {};

TEST_P(Drop, LeavesTheAppAsItWas) {
  TempDir files;
  std::string address = GetParam().address;
  if (address == "FILE") {
    const auto page = files.path() / "dropped.html";
    std::ofstream(page) << "<!doctype html><title>dropped</title><p>not the app</p>";
    address = "file://" + page.string();
  }
  const Shot before = homeAtStart();
  DragSource source(x, session.environment(), address);
  // Onto the tree, the part of the page a person would aim at.
  const Geometry window = driver.geometry();
  const Desk desk = Desk::ofWindow(window.width, window.height);
  source.dropAt({window.x + desk.left + desk.homeSplit() + 200, window.y + desk.top + 200});
  // The pointer says the window takes nothing.
  EXPECT_TRUE(source.declined()) << "the window accepted the drop:\n" << source.output();

  roundTrip();
  expectAsBefore(before, std::string("drop-") + GetParam().name);
  // The drop never reached the engine as a navigation, not even one the lock then refused.
  EXPECT_EQ(run.app->output().find("navigation refused"), std::string::npos) << run.app->output();
}

INSTANTIATE_TEST_SUITE_P(FromAnotherProgram, Drop,
                         ::testing::Values(Dropped{"Link", "http://127.0.0.1:9/elsewhere"},
                                           Dropped{"File", "FILE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a secondary press is made, in window coordinates.
struct Place {
  const char* name;
  Point (*at)(const Geometry& window);
};

class SecondaryPress : public StaysTheApp, public ::testing::WithParamInterface<Place> {};

TEST_P(SecondaryPress, ShowsNoMenuAndLeavesTheAppAsItWas) {
  const Shot before = homeAtStart();
  driver.click(GetParam().at(driver.geometry()), 3);
  // A menu would hold the pointer, and take the round trip's first click.
  roundTrip();
  EXPECT_TRUE(x.pointerFree()) << "something holds the pointer after the secondary press";
  expectAsBefore(before, std::string("secondary-press-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Places, SecondaryPress,
                         ::testing::Values(Place{"TitleBar",
                                                 [](const Geometry&) {
                                                   return Point{500, kBarY};
                                                 }},
                                           Place{"Page",
                                                 [](const Geometry& g) {
                                                   return Point{g.width / 2, g.height / 2};
                                                 }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::e2e
