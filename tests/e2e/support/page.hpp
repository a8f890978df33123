#pragma once

#include <optional>
#include <vector>

#include "desktop.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

// What the tests know of the page's drawing: the paper colour, the bars, the desk arithmetic.
inline constexpr Rgb kPaper{0xDC, 0xD6, 0xC6};
inline constexpr int kTitleBarHeight = 36;
inline constexpr int kStatusBarHeight = 28;
inline constexpr int kDeskInset = 14;
inline constexpr int kDeskGap = 12;
inline constexpr int kBarY = 18;  // a row through the middle of the title bar

// The desk's box in window coordinates, from the window's size.
struct Desk {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  static Desk ofWindow(int windowWidth, int windowHeight);
  // The width of the identity pane in the home layout: 36 % of the desk.
  int homeSplit() const;
};

// A band of rows with ink in it, [top, bottom).
struct InkRun {
  int top = 0;
  int bottom = 0;
  int height() const { return bottom - top; }
  int middle() const { return (top + bottom) / 2; }
};

// The darkest grey level (0..255) in a region of the window; 255 when it cannot be read.
int darkestIn(Desktop& x, WindowId window, int left, int top, int width, int height);

// The title bar's left end, where the app's mark and name are drawn, in window coordinates.
inline constexpr int kNameLeft = 10, kNameTop = 8, kNameWidth = 120, kNameHeight = 20;

// The page has painted its title bar: the crop around the app's name is mostly of one tone (light
// paper or a dark bar) with some ink of the other. A window that has not drawn yet (black, or
// whatever was on the screen) and a bare background both fail.
bool titleBarPainted(const Shot& nameCrop);

// Waits until the page has painted its title bar.
void waitForPaint(Desktop& x, WindowId window);

// The dark theme: dark ink across the title bar's spacer and a dark desk margin.
bool looksDark(Desktop& x, WindowId window);

// Bands of rows in [top, bottom) that hold a pixel with grey level below `inkBelow` within
// [left, right); bands closer than four rows are one (an "i" and its dot).
std::vector<InkRun> inkRuns(const Shot& shot, int left, int right, int top, int bottom,
                            int inkBelow);

// A frame's 1px border: within `slack` rows of `y` (or columns of `x`), a line where nine in ten
// pixels of the span are clearly darker than the panel surface.
bool horizontalRuleNear(const Shot& shot, int y, int left, int right, int slack = 2);
bool verticalRuleNear(const Shot& shot, int x, int top, int bottom, int slack = 2);

// The two layouts, from a picture of the whole window. Home: the identity pane on the left 36 %,
// the tree frame beside it, no page frame. A section: the 236 × 132 identity box, the page frame
// to the right of the left column, and the section's heading (much taller than any other text
// there) inked in the page frame.
bool homeLayoutShown(const Shot& window);
bool sectionLayoutShown(const Shot& window);
// The tree's lines of text in the home layout, top to bottom: its group title (MIRZU), then its
// entries (Cloud, Timers, ...).
std::vector<InkRun> treeLines(const Shot& window);
// Where a click opens the tree's `entry`-th entry (0 the first) in the home layout; nullopt when
// the tree does not show it.
std::optional<Point> treeEntry(const Shot& window, std::size_t entry);
// "← Home", the first line of the identity box in a section's layout.
Point homeLink(const Shot& window);

}  // namespace mirzu::e2e
