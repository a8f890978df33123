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
  bool maximized() {
    return x.hasAtom(run.window, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
  }
  bool hidden() { return x.hasAtom(run.window, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"); }
  std::string state() {
    std::string text;
    for (const auto& name : x.atomNames(run.window, "_NET_WM_STATE")) text += name + " ";
    return text;
  }

  Session session;
  Session::Started run = session.start();
  XConnection& x = session.x();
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
  if (GetParam().sentinel == Sentinel::Minimize) {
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
  driver.click({start.width - 100, kBarY});
  ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize after the double press";
  EXPECT_FALSE(maximized()) << state();
  EXPECT_EQ(driver.geometry(), start);
}

TEST_F(WindowOps, DoublePressLeavesAMaximizedWindowMaximized) {
  driver.click({driver.geometry().width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s)) << "maximize button: " << state();
  const Geometry full{0, 0, VirtualDisplay::kWidth, VirtualDisplay::kHeight};
  ASSERT_TRUE(driver.settlesAt(full)) << "maximized to " << driver.geometry().describe();

  driver.doubleClick({500, kBarY});
  driver.click({VirtualDisplay::kWidth - 100, kBarY});
  ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize after the double press";
  EXPECT_TRUE(maximized()) << "double press restored a maximized window: " << state();
}

// The buttons' tooltips are the page's, drawn by the toolkit after its hover delay: "Maximize"
// over the second button, the shorter "Close" over the third.
TEST_F(WindowOps, WindowButtonsShowTheirTooltipsOnHover) {
  const auto tooltipWidthOver = [&](Point button) -> int {
    const auto tooltips = [&] { return x.viewableWindowsOfType("_NET_WM_WINDOW_TYPE_TOOLTIP"); };
    driver.moveTo({button.x - 300, button.y + 300});
    if (!waitUntil([&] { return tooltips().empty(); }, 10s)) return -1;
    driver.moveTo(button);
    if (!waitUntil([&] { return !tooltips().empty(); }, 10s)) return 0;
    const auto shown = x.geometry(tooltips().front());
    return shown ? shown->width : 0;
  };
  const Geometry normal = driver.geometry();
  const int overMaximize = tooltipWidthOver({normal.width - 60, kBarY});
  ASSERT_GT(overMaximize, 0) << "no tooltip over the maximize button";
  const int overClose = tooltipWidthOver({normal.width - 20, kBarY});
  ASSERT_GT(overClose, 0) << "no tooltip over the close button";
  EXPECT_LT(overClose, overMaximize) << "\"Close\" drawn no narrower than \"Maximize\"";
}

TEST_F(WindowOps, MaximizeToggles) {
  const Geometry normal = driver.geometry();
  driver.click({normal.width - 60, kBarY});
  ASSERT_TRUE(waitUntil([&] { return maximized(); }, 10s)) << "maximize button: " << state();
  const Geometry full{0, 0, VirtualDisplay::kWidth, VirtualDisplay::kHeight};
  EXPECT_TRUE(driver.settlesAt(full)) << "maximized to " << driver.geometry().describe();

  driver.click({VirtualDisplay::kWidth - 60, kBarY});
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
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowOps, MinimizeIconifies) {
  driver.click({driver.geometry().width - 100, kBarY});
  ASSERT_TRUE(waitUntil([&] { return hidden(); }, 10s)) << "minimize: " << state();
  const auto wmState = x.numbers(run.window, "WM_STATE");
  ASSERT_TRUE(wmState && !wmState->empty()) << "no WM_STATE";
  EXPECT_EQ((*wmState)[0], 3) << "not iconic";  // IconicState
}

}  // namespace
}  // namespace mirzu::e2e
