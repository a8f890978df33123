// The real window shows the home view and moves between the two layouts by click: a tree entry
// opens its section, "← Home" goes back.
#include <gtest/gtest.h>

#include <string>

#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

// Ink of text on a panel (grey 223): darker than any panel fill, hover or border.
constexpr int kInkBelow = 140;

class Navigation : public ::testing::Test {
 protected:
  Shot wholeWindow() {
    auto shot = x.shot(run.window);
    if (!shot) throw std::runtime_error("cannot read the window's pixels");
    return std::move(*shot);
  }

  // Home: the identity pane on the left 36 %, the tree frame beside it, no page frame.
  bool homeLayoutShown() {
    const Shot shot = wholeWindow();
    const int treeLeft = desk.left + desk.homeSplit() + kDeskGap;
    return verticalRuleNear(shot, treeLeft, desk.top + 20, desk.top + desk.height - 20) &&
           !verticalRuleNear(shot, desk.left + kPageLeft, desk.top + 20,
                             desk.top + desk.height - 20) &&
           !horizontalRuleNear(shot, desk.top + kBoxHeight - 1, desk.left + 20, desk.left + 200);
  }

  // A section: the 236 × 132 identity box, the page frame to the right of the left column, and
  // the section's heading (much taller than any other text there) inked in the page frame.
  bool pageLayoutShown() {
    const Shot shot = wholeWindow();
    if (!horizontalRuleNear(shot, desk.top + kBoxHeight - 1, desk.left + 20, desk.left + 200))
      return false;
    if (!verticalRuleNear(shot, desk.left + kPageLeft, desk.top + 20, desk.top + desk.height - 20))
      return false;
    const int pageInside = desk.left + kPageLeft + 2;
    for (const InkRun& run :
         inkRuns(shot, pageInside, pageInside + 300, desk.top + 2, desk.top + 160, kInkBelow))
      if (run.height() >= 18) return true;
    return false;
  }

  static constexpr int kBoxHeight = 132;
  static constexpr int kPageLeft = 236 + kDeskGap;

  Session session;
  Session::Started run = session.start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
  Desk desk = Desk::ofWindow(driver.geometry().width, driver.geometry().height);
};

TEST_F(Navigation, ATreeEntryOpensItsSectionAndHomeComesBack) {
  ASSERT_EQ(desk.homeSplit(), 386);
  ASSERT_TRUE(waitUntil([&] { return homeLayoutShown(); }, 10s)) << "no home layout at start";

  // The tree's entries are the lines of text below its group title: MIRZU, Cloud, Timers, ...
  const int treeLeft = desk.left + desk.homeSplit() + kDeskGap;
  const Shot home = wholeWindow();
  const auto lines =
      inkRuns(home, treeLeft + 4, treeLeft + 200, desk.top + 2, desk.top + 260, kInkBelow + 40);
  ASSERT_GE(lines.size(), 6u) << "the tree does not show its title and five entries";
  driver.click({treeLeft + 40, lines[2].middle()});

  // The frames glide for 0.48 s and the contents swap after 0.39 s: wait for the end state.
  EXPECT_TRUE(waitUntil([&] { return pageLayoutShown(); }, 15s))
      << "the Timers page layout did not appear";

  // "← Home" is the first line of the identity box.
  driver.click({desk.left + 1 + 14 + 12, desk.top + 1 + 12 + 7});
  EXPECT_TRUE(waitUntil([&] { return homeLayoutShown(); }, 15s))
      << "the home layout did not come back";
}

}  // namespace
}  // namespace mirzu::e2e
