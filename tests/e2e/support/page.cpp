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

}  // namespace

Desk Desk::ofWindow(int windowWidth, int windowHeight) {
  return {kDeskInset, kTitleBarHeight + kDeskInset, windowWidth - 2 * kDeskInset,
          windowHeight - kTitleBarHeight - kStatusBarHeight - 2 * kDeskInset};
}

int Desk::homeSplit() const {
  return static_cast<int>(std::lround(width * 0.36));
}

int darkestIn(XConnection& x, Window window, int left, int top, int width, int height) {
  const auto shot = x.shot(window, left, top, width, height);
  return shot ? shot->darkest() : 255;
}

void waitForPaint(XConnection& x, Window window) {
  // The app name's ink beside the bar's own surface. A window that nothing has drawn into yet can
  // read as one flat colour, black on a bare X server: dark, but no paint.
  const auto painted = [&] {
    const auto shot = x.shot(window, 10, 8, 120, 20);
    if (!shot) return false;
    int lightest = 0;
    for (int y = shot->top(); y < shot->top() + shot->height(); ++y)
      for (int column = shot->left(); column < shot->left() + shot->width(); ++column)
        lightest = std::max(lightest, shot->at(column, y).grey());
    return shot->darkest() < 120 && lightest - shot->darkest() >= 80;
  };
  if (!waitUntil(painted, 60s)) throw std::runtime_error("the page did not paint its title bar");
}

bool looksDark(XConnection& x, Window window) {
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
    if (!runs.empty() && y - runs.back().bottom < 4)
      runs.back().bottom = y + 1;
    else
      runs.push_back({y, y + 1});
  }
  return runs;
}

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

}  // namespace mirzu::e2e
