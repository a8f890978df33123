// The title bar's buttons and drag region, the resize frame, and the presses that must not act.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

class WindowOps : public ::testing::Test {
 protected:
  bool maximized() { return x.maximized(run.window); }
  bool hidden() { return x.minimized(run.window); }
  std::string state() { return x.describeState(run.window); }

  // Where neither a minimize nor a maximize is there to be the sentinel (sway), a title-bar drag
  // by a known amount is: it lands where expected only from where the window was. It starts on
  // the app's name, far from the presses looked at, so that it counts as a first press.
  void expectStillAfterADrag(const Geometry& start) {
    const Geometry moved{start.x + 40, start.y + 30, start.width, start.height};
    EXPECT_TRUE(driver.dragTo({40, kBarY}, {40, 30}, moved))
        << "a drag by 40, 30 from " << start.describe() << " ended at "
        << driver.geometry().describe() << ": " << state();
  }

  // The width of the tooltip shown over `button` once the pointer comes from elsewhere: 0 when
  // none shows, -1 when the one before never went (X11 only).
  int tooltipWidthOver(Point button) {
    XConnection* x11 = x.x11();
    const auto tooltips = [&] { return x11->viewableWindowsOfType("_NET_WM_WINDOW_TYPE_TOOLTIP"); };
    driver.moveTo({button.x - 300, button.y + 300});
    if (!waitUntil([&] { return tooltips().empty(); }, 10s)) return -1;
    driver.moveTo(button);
    if (!waitUntil([&] { return !tooltips().empty(); }, 10s)) return 0;
    const auto shown = x11->geometry(tooltips().front());
    return shown ? shown->width : 0;
  }

  Session session;
  Session::Started run = session.start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
};

// A press and move that must move the window by the same amount.
struct DragCase {
  const char* name;
  Point from;
  Point delta;
};

class DragRegion : public WindowOps, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragRegion, PressAndMoveMovesTheWindow) {
  const Geometry start = driver.geometry();
  const Geometry expected{start.x + GetParam().delta.x, start.y + GetParam().delta.y, start.width,
                          start.height};
  EXPECT_TRUE(driver.dragTo(GetParam().from, GetParam().delta, expected))
      << "now " << driver.geometry().describe() << ", expected " << expected.describe()
      << "\napp output:\n"
      << run.app->output();
}

INSTANTIATE_TEST_SUITE_P(TitleBar, DragRegion,
                         ::testing::Values(DragCase{"Spacer", {500, kBarY}, {120, 80}},
                                           DragCase{"AppName", {40, kBarY}, {-60, -40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A press and move that must leave the window where and as it is. What the window manager was
// asked is done in order, so a second press with a certain effect (a window button) is made and
// waited for; only then is the first one's effect looked at. The minimize button is the sentinel,
// save where a minimize is the fault looked for: there the maximize button is.
enum class Sentinel { Minimize, Maximize };
struct StillCase {
  const char* name;
  unsigned button;
  std::function<Point(const Geometry&)> from;
  Sentinel sentinel = Sentinel::Minimize;
};

class NotADragRegion : public WindowOps, public ::testing::WithParamInterface<StillCase> {};

TEST_P(NotADragRegion, PressAndMoveDoesNothing) {
  const Geometry start = driver.geometry();
  driver.pressAndMove(GetParam().button, GetParam().from(start), {100, 60});
  // The secondary button may open the page's context menu.
  x.chord({}, "Escape");
  const Sentinel sentinel = GetParam().sentinel;
  if (sentinel == Sentinel::Minimize ? !x.canMinimize() : !x.canMaximize()) {
    expectStillAfterADrag(start);
  } else if (sentinel == Sentinel::Minimize) {
    driver.click({start.width - 100, kBarY});
    ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s))
        << "the minimize button after the press: " << state();
    EXPECT_EQ(driver.geometry(), start);
    EXPECT_FALSE(maximized()) << state();
  } else {
    driver.click({start.width - 60, kBarY});
    ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s))
        << "the maximize button after the press: " << state();
    EXPECT_FALSE(hidden()) << "a press moved off the minimize button still acted: " << state();
  }
}

INSTANTIATE_TEST_SUITE_P(Places, NotADragRegion,
                         ::testing::Values(StillCase{"StatusBar", 1,
                                                     [](const Geometry& g) {
                                                       return Point{500, g.height - 14};
                                                     }},
                                           StillCase{"MinimizeButton", 1,
                                                     [](const Geometry& g) {
                                                       return Point{g.width - 100, kBarY};
                                                     },
                                                     Sentinel::Maximize},
                                           StillCase{"SecondaryButtonOnTitleBar", 3,
                                                     [](const Geometry&) {
                                                       return Point{500, kBarY};
                                                     }},
                                           StillCase{"InsideTheResizeFrame", 1,
                                                     [](const Geometry& g) {
                                                       return Point{g.width - 12, g.height / 2};
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The double-press maximize request of the drag region is not granted. The minimize button is
// the sentinel: had the window changed size, the click would miss it.
TEST_F(WindowOps, DoublePressLeavesANormalWindowNormal) {
  const Geometry start = driver.geometry();
  driver.doubleClick({500, kBarY});
  // A press on the drag region may hand the pointer to the window manager for a move until the
  // release is seen; the sentinel's click must reach the window.
  ASSERT_TRUE(waitUntil([&] { return x.pointerFree(); }, 10s)) << "the pointer stays grabbed";
  if (!x.canMinimize()) return expectStillAfterADrag(start);
  driver.click({start.width - 100, kBarY});
  ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize after the double press";
  EXPECT_FALSE(maximized()) << state();
  EXPECT_EQ(driver.geometry(), start);
}

TEST_F(WindowOps, DoublePressLeavesAMaximizedWindowMaximized) {
  if (!x.canMaximize() || !x.canMinimize())
    GTEST_SKIP() << "this compositor has neither a maximized nor a minimized state";
  driver.click({driver.geometry().width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s)) << "maximize button: " << state();
  const Geometry full = x.screen();
  ASSERT_TRUE(driver.settlesAt(full)) << "maximized to " << driver.geometry().describe();

  driver.doubleClick({500, kBarY});
  ASSERT_TRUE(waitUntil([&] { return x.pointerFree(); }, 10s)) << "the pointer stays grabbed";
  driver.click({full.width - 100, kBarY});
  ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize after the double press";
  EXPECT_TRUE(maximized()) << "double press restored a maximized window: " << state();
}

// The buttons' tooltips are the page's, drawn by the toolkit after its hover delay: "Maximize"
// over the second button, the shorter "Close" over the third.
TEST_F(WindowOps, WindowButtonsShowTheirTooltipsOnHover) {
  if (x.x11() == nullptr) GTEST_SKIP() << "tooltips are found by their X window type";
  const Geometry normal = driver.geometry();
  const int overMaximize = tooltipWidthOver({normal.width - 60, kBarY});
  ASSERT_GT(overMaximize, 0) << "no tooltip over the maximize button";
  const int overClose = tooltipWidthOver({normal.width - 20, kBarY});
  ASSERT_GT(overClose, 0) << "no tooltip over the close button";
  EXPECT_LT(overClose, overMaximize) << "\"Close\" drawn no narrower than \"Maximize\"";
}

// The page hears of each change of the window's state: over the maximize button of a maximized
// window the tooltip is the wider "Restore Down", and "Maximize" again once it is restored.
TEST_F(WindowOps, TheMaximizeButtonsTooltipFollowsTheWindowsState) {
  if (x.x11() == nullptr) GTEST_SKIP() << "tooltips are found by their X window type";
  if (!x.canMaximize()) GTEST_SKIP() << "this compositor keeps floating windows unmaximized";
  const Geometry normal = driver.geometry();
  const int asMaximize = tooltipWidthOver({normal.width - 60, kBarY});
  ASSERT_GT(asMaximize, 0) << "no tooltip over the maximize button";

  driver.click({normal.width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s)) << "maximize button: " << state();
  const Geometry full = x.screen();
  ASSERT_TRUE(driver.settlesAt(full)) << "maximized to " << driver.geometry().describe();
  // The page hears of it after the window manager has acted: hovered afresh until it follows.
  int asRestore = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        asRestore = tooltipWidthOver({full.width - 60, kBarY});
        return asRestore > asMaximize;
      },
      30s))
      << "the tooltip of a maximized window is " << asRestore << " wide, \"Maximize\" "
      << asMaximize;

  driver.click({full.width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return !maximized(); }, 10s)) << "restore: " << state();
  ASSERT_TRUE(waitUntil([&] { return driver.geometry().width == normal.width; }, 10s));
  int again = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        again = tooltipWidthOver({normal.width - 60, kBarY});
        return again == asMaximize;
      },
      30s))
      << "the tooltip of the restored window is " << again << " wide, \"Maximize\" " << asMaximize;
}

TEST_F(WindowOps, MaximizeToggles) {
  if (!x.canMaximize()) GTEST_SKIP() << "this compositor keeps floating windows unmaximized";
  const Geometry normal = driver.geometry();
  driver.click({normal.width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s)) << "maximize button: " << state();
  const Geometry full = x.screen();
  EXPECT_TRUE(driver.settlesAt(full)) << "maximized to " << driver.geometry().describe();

  driver.click({full.width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return !maximized(); }, 10s)) << "maximize again: " << state();
  const bool restored = waitUntil(
      [&] {
        const Geometry now = driver.geometry();
        return now.width == normal.width && now.height == normal.height;
      },
      10s);
  EXPECT_TRUE(restored) << "restored to " << driver.geometry().describe() << ", not "
                        << normal.describe();
}

// A press within the resize frame resizes from that edge or corner.
struct ResizeCase {
  const char* name;
  std::function<Point(const Geometry&)> from;
  Point delta;
  std::function<Geometry(const Geometry&)> expected;
};

class ResizeFrame : public WindowOps, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeFrame, PressAndMoveResizes) {
  const Geometry start = driver.geometry();
  const Geometry expected = GetParam().expected(start);
  EXPECT_TRUE(driver.dragTo(GetParam().from(start), GetParam().delta, expected))
      << start.describe() << " became " << driver.geometry().describe() << ", not "
      << expected.describe() << "\napp output:\n"
      << run.app->output();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ResizeFrame,
    ::testing::Values(ResizeCase{"RightEdge",
                                 [](const Geometry& g) {
                                   return Point{g.width - 3, g.height / 2};
                                 },
                                 {100, 0},
                                 [](const Geometry& g) {
                                   return Geometry{g.x, g.y, g.width + 100, g.height};
                                 }},
                      ResizeCase{"BottomRightCorner",
                                 [](const Geometry& g) {
                                   return Point{g.width - 2, g.height - 2};
                                 },
                                 {-150, -100},
                                 [](const Geometry& g) {
                                   return Geometry{g.x, g.y, g.width - 150, g.height - 100};
                                 }},
                      ResizeCase{"LeftEdge",
                                 [](const Geometry& g) {
                                   return Point{3, g.height / 2};
                                 },
                                 {60, 0},
                                 [](const Geometry& g) {
                                   return Geometry{g.x + 60, g.y, g.width - 60, g.height};
                                 }},
                      ResizeCase{"TopEdge",
                                 [](const Geometry& g) {
                                   return Point{g.width / 2, 2};
                                 },
                                 {0, -50},
                                 [](const Geometry& g) {
                                   return Geometry{g.x, g.y - 50, g.width, g.height + 50};
                                 }},
                      ResizeCase{"BottomEdge",
                                 [](const Geometry& g) {
                                   return Point{g.width / 2, g.height - 3};
                                 },
                                 {0, 70},
                                 [](const Geometry& g) {
                                   return Geometry{g.x, g.y, g.width, g.height + 70};
                                 }},
                      ResizeCase{"TopLeftCorner",
                                 [](const Geometry&) {
                                   return Point{2, 2};
                                 },
                                 {-40, -30},
                                 [](const Geometry& g) {
                                   return Geometry{g.x - 40, g.y - 30, g.width + 40, g.height + 30};
                                 }},
                      ResizeCase{"TopRightCorner",
                                 [](const Geometry& g) {
                                   return Point{g.width - 2, 2};
                                 },
                                 {50, -20},
                                 [](const Geometry& g) {
                                   return Geometry{g.x, g.y - 20, g.width + 50, g.height + 20};
                                 }},
                      ResizeCase{"BottomLeftCorner",
                                 [](const Geometry& g) {
                                   return Point{2, g.height - 2};
                                 },
                                 {30, -40},
                                 [](const Geometry& g) {
                                   return Geometry{g.x + 30, g.y, g.width - 30, g.height - 40};
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowOps, MinimizeIconifies) {
  if (!x.canMinimize()) GTEST_SKIP() << "this compositor has no minimized state";
  driver.click({driver.geometry().width - 100, kBarY});
  EXPECT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize: " << state();
}

}  // namespace
}  // namespace mirzu::e2e
