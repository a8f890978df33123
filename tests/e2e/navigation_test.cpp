// The real window shows the home view and moves between the two layouts by click: a tree entry
// opens its section, "← Home" goes back.
#include <gtest/gtest.h>

#include <string>

#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

class Navigation : public ::testing::Test {
 protected:
  Shot wholeWindow() {
    auto shot = x.shot(run.window);
    if (!shot) throw std::runtime_error("cannot read the window's pixels");
    return std::move(*shot);
  }

  Session session;
  Session::Started run = session.start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
  Desk desk = Desk::ofWindow(driver.geometry().width, driver.geometry().height);
};

TEST_F(Navigation, ATreeEntryOpensItsSectionAndHomeComesBack) {
  ASSERT_EQ(desk.homeSplit(), 386);
  ASSERT_TRUE(waitUntil([&] { return homeLayoutShown(wholeWindow()); }, 10s))
      << "no home layout at start";

  // The tree shows its title and five entries; the second is Timers.
  const Shot home = wholeWindow();
  ASSERT_GE(treeLines(home).size(), 6u) << "the tree does not show its title and five entries";
  const auto timers = treeEntry(home, 1);
  if (!timers) FAIL() << "the tree does not show its second entry";
  driver.click(*timers);

  // The frames glide for 0.48 s and the contents swap after 0.39 s: wait for the end state.
  EXPECT_TRUE(waitUntil([&] { return sectionLayoutShown(wholeWindow()); }, 15s))
      << "the Timers page layout did not appear";

  driver.click(homeLink(wholeWindow()));
  EXPECT_TRUE(waitUntil([&] { return homeLayoutShown(wholeWindow()); }, 15s))
      << "the home layout did not come back";
}

}  // namespace
}  // namespace mirzu::e2e
