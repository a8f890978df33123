// The main window as the system sees it: size, place, frame, limits, title, icon, paper colour,
// and the zoom shortcuts that must change nothing.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"
#include "wayland_desktop.hpp"

namespace mirzu::e2e {
namespace {

class MainWindow : public ::testing::Test {
 protected:
  Session session;
  Session::Started run = session.start();
  Desktop& x = session.desktop();
  WindowDriver driver = session.driver(run.window);
};

// On X11 the app centres its window itself; on Wayland no client can place its window, and the
// compositor centres a new floating window (sway does). Either way it opens centred.
TEST_F(MainWindow, IsPlacedAndDescribedAsConfigured) {
  const Geometry at = driver.geometry();
  const Geometry screen = x.screen();
  EXPECT_EQ(at.width, 1100);
  EXPECT_EQ(at.height, 700);
  EXPECT_EQ(at.x, (screen.width - 1100) / 2) << "not centred: " << at.describe();
  EXPECT_EQ(at.y, (screen.height - 700) / 2) << "not centred: " << at.describe();
  // Found by its title, on either server.
  EXPECT_EQ(x.findWindow("Mirzu", run.app->pid()), run.window);

  // The rest is what X describes: frame, decoration and size hints, the window's icon. Wayland
  // has no such properties: the compositor reads the minimum from the toplevel (checked below
  // by a request), the icon from the desktop entry named by the application id.
  XConnection* x11 = x.x11();
  if (x11 == nullptr) return;

  // No frame from the window manager: the client window is the whole top-level.
  const auto frame = x11->numbers(run.window, "_NET_FRAME_EXTENTS");
  if (frame) {
    EXPECT_EQ(*frame, (std::vector<long>{0, 0, 0, 0}));
  }
  // flags has MWM_HINTS_DECORATIONS (2) alone; functions and decorations are 0.
  const auto motif = x11->numbers(run.window, "_MOTIF_WM_HINTS");
  if (!motif || motif->size() < 3) FAIL() << "no _MOTIF_WM_HINTS";
  EXPECT_EQ((*motif)[0], 2);
  EXPECT_EQ((*motif)[1], 0);
  EXPECT_EQ((*motif)[2], 0) << "decorations requested";

  const auto minimum = x11->minimumSize(run.window);
  if (!minimum) FAIL() << "no minimum size in WM_NORMAL_HINTS";
  EXPECT_EQ(minimum->x, 760);
  EXPECT_EQ(minimum->y, 480);

  EXPECT_EQ(x11->textProperty(run.window, "WM_NAME"), "Mirzu");

  // _NET_WM_ICON: width, height, then width × height pixels, for each size offered: the icon
  // group's sizes, each with some opaque pixels.
  const auto icon = x11->numbers(run.window, "_NET_WM_ICON").value_or(std::vector<long>{});
  std::vector<std::string> sizes;
  for (size_t at = 0; at + 2 <= icon.size();
       at += 2 + static_cast<size_t>(icon[at] * icon[at + 1])) {
    const auto pixels = static_cast<size_t>(icon[at] * icon[at + 1]);
    ASSERT_LE(at + 2 + pixels, icon.size()) << "a truncated icon";
    size_t opaque = 0;
    for (size_t pixel = 0; pixel < pixels; ++pixel)
      opaque += ((static_cast<unsigned long>(icon[at + 2 + pixel]) >> 24) & 0xff) == 0xff ? 1 : 0;
    sizes.push_back(std::to_string(icon[at]) + "x" + std::to_string(icon[at + 1]) +
                    (opaque > pixels / 4 ? "" : " (mostly clear)"));
  }
  EXPECT_EQ(sizes,
            (std::vector<std::string>{"16x16", "24x24", "32x32", "48x48", "64x64", "256x256"}));
}

// The margin beside the desk shows the page background on every other row (the page's scan lines
// darken the rest). Right after the first paint the margin can still be shaded for a moment, so
// the settled page is the one looked at.
TEST_F(MainWindow, ShowsThePaperColour) {
  const int column = driver.geometry().width - 4;
  std::string seen;
  const bool paper = waitUntil(
      [&] {
        const auto margin = x.shot(run.window, column, 300, 1, 16);
        if (!margin) return false;
        int paperRows = 0;
        seen.clear();
        for (int row = 300; row < 316; ++row) {
          paperRows += margin->at(column, row) == kPaper ? 1 : 0;
          seen += margin->at(column, row).hex() + " ";
        }
        return paperRows >= 6;
      },
      10s);
  EXPECT_TRUE(paper) << "paper on fewer than 6 of 16 rows of the margin: " << seen;
}

// Ctrl with plus, minus, 0 and the wheel leave the page as it is (the web view binds none of them
// today; the shell swallows them so that none ever does).
TEST_F(MainWindow, ZoomShortcutsChangeNothing) {
  const Geometry at = driver.geometry();
  // Over the page (beside the desk), clear of the resize frame and of anything that hovers.
  driver.moveTo({at.width - 12, at.height / 2});
  x.activate(run.window);
  ASSERT_TRUE(waitUntil([&] { return x.activeWindow() == run.window; }, 10s));

  // Start from a settled page (fonts that load late repaint it, and a loaded machine may pause
  // the page between two frames): the same picture for a whole second.
  std::optional<Shot> before = x.shot(run.window);
  int unchanged = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        auto again = x.shot(run.window);
        const bool same = before && again && before->differingPixels(*again) == 0;
        unchanged = same ? unchanged + 1 : 0;
        before = std::move(again);
        return unchanged >= 4;
      },
      30s, 250ms))
      << "the page never settled";

  // Input is handled in order: once the minimize button's hover colour has come and gone again,
  // every key and wheel notch sent before it has been handled and drawn. A zoom would leave the
  // page unlike the settled picture, and the wait for that picture would fail.
  const Point neutral{at.width - 12, at.height / 2};
  const auto showsSettledPageAfterAHover = [&] {
    driver.moveTo({at.width - 100, kBarY});
    const bool hovered = waitUntil(
        [&] {
          const auto now = x.shot(run.window);
          return now && before->differingPixels(*now) > 0;
        },
        20s);
    driver.moveTo(neutral);
    const bool back = waitUntil(
        [&] {
          const auto now = x.shot(run.window);
          return now && before->differingPixels(*now) == 0;
        },
        20s);
    return hovered && back;
  };

  x.chord({"Control_L"}, "plus");
  x.chord({"Control_L"}, "plus");
  x.chord({"Control_L"}, "equal");
  x.holdingKeys({"Control_L"}, [&] {
    for (int notch = 0; notch < 3; ++notch) {
      x.button(4, true);
      x.button(4, false);
    }
  });
  EXPECT_TRUE(showsSettledPageAfterAHover()) << "ctrl+plus / ctrl+= / ctrl+wheel";

  x.chord({"Control_L"}, "minus");
  x.chord({"Control_L"}, "0");
  EXPECT_TRUE(showsSettledPageAfterAHover()) << "ctrl+minus / ctrl+0";
}

// A request from outside for less than the minimum: the window manager clamps it (X11), or the
// compositor sets it and the app answers with its minimum (Wayland, where the client has the last
// word on its size). Either way the window ends at its minimum, 760 x 480.
TEST_F(MainWindow, CannotBeMadeSmallerThanItsMinimum) {
  x.requestSize(run.window, 300, 200);
  const auto atMinimum = [&] {
    const Geometry now = driver.geometry();
    return now.width == 760 && now.height == 480;
  };
  const bool clamped = waitUntil(atMinimum, 10s);
  EXPECT_TRUE(clamped) << driver.geometry().describe();
}

// How many aligned 2 x 2 blocks of a picture at two output pixels per window pixel are not of one
// colour: none, where a window drawn at one pixel each was doubled.
long mixedBlocks(const Shot& shot) {
  long mixed = 0;
  for (int y = shot.top(); y + 1 < shot.top() + shot.height(); y += 2)
    for (int x = shot.left(); x + 1 < shot.left() + shot.width(); x += 2) {
      const Rgb first = shot.at(x, y);
      mixed += (shot.at(x + 1, y) != first || shot.at(x, y + 1) != first ||
                shot.at(x + 1, y + 1) != first)
                   ? 1
                   : 0;
    }
  return mixed;
}

// A picture with each pixel doubled both ways: what a compositor shows of a window drawn at scale
// 1 on an output of scale 2, for the check to reject.
Shot doubled(const Shot& shot) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 2 * shot.height(); ++y)
    for (int x = 0; x < 2 * shot.width(); ++x) {
      const Rgb c = shot.at(shot.left() + x / 2, shot.top() + y / 2);
      pixels.push_back(static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue));
    }
  return Shot(0, 0, 2 * shot.width(), 2 * shot.height(), std::move(pixels));
}

// At output scale 2 the window keeps its size in logical pixels and the page is drawn at the
// output's resolution, not doubled. Xvfb has no output scale.
TEST(HiDpi, TheWindowKeepsItsSizeAndIsDrawnAtTheOutputsResolution) {
  if (Desktop::kindFromEnvironment() != Desktop::Kind::Wayland)
    GTEST_SKIP() << "the X11 rig has no scaled output";
  Session session(Desktop::Options{.scale = 2});
  auto& wayland = dynamic_cast<WaylandDesktop&>(session.desktop());
  auto run = session.start();
  const auto placed = session.desktop().geometry(run.window);
  if (!placed) FAIL() << "the window has no place on the screen";
  const Geometry at = *placed;
  EXPECT_EQ(at.width, 1100) << at.describe();
  EXPECT_EQ(at.height, 700) << at.describe();
  EXPECT_EQ(at.x, (session.desktop().screen().width - 1100) / 2) << at.describe();

  // The app's name in the title bar, in output pixels and in window pixels.
  const Geometry name{at.x + kNameLeft, at.y + kNameTop, kNameWidth, kNameHeight};
  const auto native = wayland.nativeScreenShot(name);
  const auto logical =
      session.desktop().shot(run.window, kNameLeft, kNameTop, kNameWidth, kNameHeight);
  if (!native || !logical) FAIL() << "no picture of the title bar";
  ASSERT_EQ(native->width(), 2 * kNameWidth);
  ASSERT_EQ(mixedBlocks(doubled(*logical)), 0) << "the check does not see a doubled picture";
  EXPECT_GT(mixedBlocks(*native), 40) << "the title bar is drawn at half the output's resolution";
}

// With the desktop's text scaled by 1.5 (GDK_DPI_SCALE, as a large-text setting gives), the web
// view draws each CSS pixel 1.5 pixels wide. The window's sizes grow by the same factor, so at its
// minimum the page still lays itself out in the 760 x 480 it was made for: the home split where it
// is at that size, the tree with its title and all five entries, nothing cut off.
TEST(ScaledText, GrowsTheWindowsSizesWithThePage) {
  Session session;
  Environment environment = session.environment();
  environment.set("GDK_DPI_SCALE", "1.5");
  auto run = session.start(std::move(environment));
  Desktop& x = session.desktop();
  const WindowId window = run.window;
  WindowDriver driver = session.driver(window);

  const Geometry at = driver.geometry();
  EXPECT_EQ(at.width, 1650) << at.describe();
  EXPECT_EQ(at.height, 1050) << at.describe();
  if (XConnection* x11 = x.x11()) {
    const auto minimum = x11->minimumSize(window);
    if (!minimum) FAIL() << "no minimum size in WM_NORMAL_HINTS";
    EXPECT_EQ(minimum->x, 1140);
    EXPECT_EQ(minimum->y, 720);
  }

  x.requestSize(window, 300, 200);
  ASSERT_TRUE(waitUntil(
      [&] {
        const Geometry now = driver.geometry();
        return now.width == 1140 && now.height == 720;
      },
      10s))
      << "not at the minimum: " << driver.geometry().describe();

  // In CSS pixels the desk is 732 x 388 at (14, 50): the tree frame starts at 14 + 264 + 12 = 290,
  // the frames' top border lies at 50; in the window's pixels, 1.5 times that.
  const int treeLeft = 435, deskTop = 75, deskBottom = 75 + 582;
  std::optional<Shot> laidOut;
  waitUntil(
      [&] {
        auto shot = x.shot(window);
        if (!shot || !verticalRuleNear(*shot, treeLeft, deskTop + 30, deskBottom - 30) ||
            !horizontalRuleNear(*shot, deskTop, treeLeft + 30, treeLeft + 400))
          return false;
        laidOut = std::move(shot);
        return true;
      },
      15s);
  if (!laidOut) FAIL() << "the page is not drawn at 1.5 times its 760 x 480 layout";
  const auto lines =
      inkRuns(*laidOut, treeLeft + 6, treeLeft + 300, deskTop + 3, deskTop + 400, 180);
  EXPECT_EQ(lines.size(), 6u) << "the tree does not show its title and five entries";
}

}  // namespace
}  // namespace mirzu::e2e
