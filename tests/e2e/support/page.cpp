/*
 * Judges what the page shows from window pixels alone. The desk's box is computed from the
 * window's size, and the places where borders and text should be follow from it; small scans for
 * dark lines and bands of ink then tell the layouts apart and find where to click. The layout
 * functions need a shot of the whole window, since its width and height stand for the window's.
 */
#include "page.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "wait.hpp"

namespace mirzu::e2e {

namespace {

// The panel surface is grey 223 and the page background 214 in the paper theme; a frame border
// is about 151. The threshold sits between them, clear of anti-aliasing on either side.
constexpr int kRuleBelow = 190;
// Ink of text on a panel (grey 223): darker than any panel fill, hover or border.
constexpr int kInkBelow = 140;
constexpr int kBoxHeight = 132;
// The page frame's left edge, counted from the desk's: 236 + 12 = 248.
constexpr int kPageLeft = 236 + kDeskGap;

Desk deskOf(const Shot& window) {
  return Desk::ofWindow(window.width(), window.height());
}

}  // namespace

// A 1000 × 700 window gives left 14, top 50, width 972 and height 608; homeSplit then rounds
// 349.92 to 350.
Desk Desk::ofWindow(int windowWidth, int windowHeight) {
  return {kDeskInset, kTitleBarHeight + kDeskInset, windowWidth - 2 * kDeskInset,
          windowHeight - kTitleBarHeight - kStatusBarHeight - 2 * kDeskInset};
}

int Desk::homeSplit() const {
  return static_cast<int>(std::lround(width * 0.36));
}

int darkestIn(Desktop& x, WindowId window, int left, int top, int width, int height) {
  const auto shot = x.shot(window, left, top, width, height);
  return shot ? shot->darkest() : 255;
}

// Greys from 111 to 149 count for neither side. In a 120 × 20 crop the ground needs 1440 of the
// 2400 pixels and the ink 10, so a plain fill fails for want of ink.
bool titleBarPainted(const Shot& crop) {
  constexpr int kLightFrom = 150, kDarkTo = 110, kLeastInk = 10;
  long light = 0, dark = 0;
  for (int y = 0; y < crop.height(); ++y) {
    for (int x = 0; x < crop.width(); ++x) {
      const int grey = crop.at(crop.left() + x, crop.top() + y).grey();
      light += grey >= kLightFrom ? 1 : 0;
      dark += grey <= kDarkTo ? 1 : 0;
    }
  }
  const long all = long{crop.width()} * crop.height();
  const long ground = std::max(light, dark), ink = std::min(light, dark);
  return ground * 10 >= all * 6 && ink >= kLeastInk;
}

void waitForPaint(Desktop& x, WindowId window) {
  const auto painted = [&] {
    const auto crop = x.shot(window, kNameLeft, kNameTop, kNameWidth, kNameHeight);
    return crop && titleBarPainted(*crop);
  };
  if (!waitUntil(painted, 60s)) throw std::runtime_error("the page did not paint its title bar");
}

bool looksDark(Desktop& x, WindowId window) {
  // Row 40 lies below the 36-pixel title bar and above the desk's top at 50, so this pixel is
  // margin. A shot that cannot be read counts as not dark.
  const auto margin = x.shot(window, 550, 40, 1, 1);
  return darkestIn(x, window, 300, 12, 400, 12) < 80 && margin && margin->at(550, 40).red < 0x80;
}

std::vector<InkRun> inkRuns(const Shot& shot, int left, int right, int top, int bottom,
                            int inkBelow) {
  std::vector<InkRun> runs;
  for (int y = top; y < bottom; ++y) {
    bool ink = false;
    for (int x = left; x < right && !ink; ++x) ink = shot.at(x, y).grey() < inkBelow;
    if (!ink) continue;
    // `bottom` is exclusive: after a run whose bottom is 12, ink in row 15 extends it and ink in
    // row 16 starts a new one.
    if (!runs.empty() && y - runs.back().bottom < 4)
      runs.back().bottom = y + 1;
    else
      runs.push_back({y, y + 1});
  }
  return runs;
}

// A span of 180 pixels needs 162 dark ones in a single row; with a slack of 2, five rows are
// tried.
bool horizontalRuleNear(const Shot& shot, int y, int left, int right, int slack) {
  for (int row = y - slack; row <= y + slack; ++row) {
    int dark = 0;
    for (int x = left; x < right; ++x) dark += shot.at(x, row).grey() < kRuleBelow ? 1 : 0;
    if (dark * 10 >= (right - left) * 9) return true;
  }
  return false;
}

bool verticalRuleNear(const Shot& shot, int x, int top, int bottom, int slack) {
  for (int column = x - slack; column <= x + slack; ++column) {
    int dark = 0;
    for (int y = top; y < bottom; ++y) dark += shot.at(column, y).grey() < kRuleBelow ? 1 : 0;
    if (dark * 10 >= (bottom - top) * 9) return true;
  }
  return false;
}

bool homeLayoutShown(const Shot& window) {
  const Desk desk = deskOf(window);
  const int treeLeft = desk.left + desk.homeSplit() + kDeskGap;
  // The tree frame's left edge must be there, while the page frame's left edge and the identity
  // box's bottom edge must not: those two mark a section. Vertical spans stop 20 pixels short of
  // the desk's ends, away from the corners.
  return verticalRuleNear(window, treeLeft, desk.top + 20, desk.top + desk.height - 20) &&
         !verticalRuleNear(window, desk.left + kPageLeft, desk.top + 20,
                           desk.top + desk.height - 20) &&
         !horizontalRuleNear(window, desk.top + kBoxHeight - 1, desk.left + 20, desk.left + 200);
}

bool sectionLayoutShown(const Shot& window) {
  const Desk desk = deskOf(window);
  if (!horizontalRuleNear(window, desk.top + kBoxHeight - 1, desk.left + 20, desk.left + 200))
    return false;
  if (!verticalRuleNear(window, desk.left + kPageLeft, desk.top + 20, desk.top + desk.height - 20))
    return false;
  // Starting two pixels in keeps the frame's left border out of the scan; its dark column would
  // join the rows into one tall run and pass for a heading.
  const int pageInside = desk.left + kPageLeft + 2;
  for (const InkRun& run :
       inkRuns(window, pageInside, pageInside + 300, desk.top + 2, desk.top + 160, kInkBelow))
    if (run.height() >= 18) return true;
  return false;
}

std::vector<InkRun> treeLines(const Shot& window) {
  const Desk desk = deskOf(window);
  const int treeLeft = desk.left + desk.homeSplit() + kDeskGap;
  return inkRuns(window, treeLeft + 4, treeLeft + 200, desk.top + 2, desk.top + 260,
                 kInkBelow + 40);
}

std::optional<Point> treeEntry(const Shot& window, std::size_t entry) {
  const auto lines = treeLines(window);
  if (lines.size() < entry + 2) return std::nullopt;
  const Desk desk = deskOf(window);
  return Point{desk.left + desk.homeSplit() + kDeskGap + 40, lines[entry + 1].middle()};
}

// With the desk at (14, 50) this is (41, 70).
Point homeLink(const Shot& window) {
  const Desk desk = deskOf(window);
  return {desk.left + 1 + 14 + 12, desk.top + 1 + 12 + 7};
}

}  // namespace mirzu::e2e
