#include "comparison.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "app.hpp"

namespace mirzu::e2e {

namespace {

// Chromium dithers the overlay's gradient and WebKit rounds its blend: a level or two apart.
constexpr int kRounding = 2;
// The engines round glyph advances differently, so a line of text may end a few pixels apart:
// its box grows by this much on each side, and by a share of its width across.
constexpr int kTextMargin = 2;
constexpr double kTextDrift = 0.05;
// Inside a line of text each stretch of it is first aligned (the engines place glyphs a few
// pixels apart along a line); then every pixel must be a blend of the ground and the ink near it,
// within this many levels on every channel (antialiasing mixes ink and ground, never hues).
constexpr int kTextStretch = 16;
constexpr int kTextTolerance = 32;
// The engines give glyph edges different contrast: a pixel may hold this much more of the ink than
// the other picture's most inked pixel beside it.
constexpr double kCoverageSlack = 0.4;
// Pixels of a line that may stay unexplained (a glyph's edge the engines place differently):
// this many, and this share of the line's pixels that differ from its ground.
constexpr long kTextStrays = 6;
constexpr double kTextStrayShare = 0.02;
// An edge: two opposite neighbours this far apart; an antialiased pixel on it lies strictly
// between them.
constexpr int kEdgeContrast = 48;
constexpr int kBetweenMargin = 8;

int channelDistance(Rgb a, Rgb b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

std::filesystem::path referenceDir() {
  const char* dir = std::getenv("MIRZU_REFERENCE_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return std::filesystem::path(mirzuExecutable()).parent_path() / "window-references";
}

// Runs of text on one line, a word gap or less apart, as one box each, grown for the engines'
// different advances.
std::vector<Box> textLines(const std::vector<Box>& runs) {
  std::vector<Box> lines;
  for (const Box& run : runs) {
    auto same = std::find_if(lines.begin(), lines.end(), [&](const Box& line) {
      return std::abs(line.top - run.top) <= 2 && std::abs(line.height - run.height) <= 2 &&
             run.left <= line.left + line.width + 24 && line.left <= run.left + run.width + 24;
    });
    if (same == lines.end()) {
      lines.push_back(run);
      continue;
    }
    const int right = std::max(same->left + same->width, run.left + run.width);
    same->left = std::min(same->left, run.left);
    same->width = right - same->left;
  }
  for (Box& line : lines) {
    const int across = kTextMargin + static_cast<int>(std::ceil(line.width * kTextDrift));
    line = {line.left - across, line.top - kTextMargin, line.width + 2 * across,
            line.height + 2 * kTextMargin};
  }
  return lines;
}

bool between(int value, int a, int b) {
  return value > std::min(a, b) + kBetweenMargin && value < std::max(a, b) - kBetweenMargin;
}

// A pixel that antialiasing blends from the two sides of a shape's edge: strictly between its
// left and right or its upper and lower neighbour, which differ clearly.
bool antialiasedEdge(const Picture& p, int x, int y) {
  if (x < 1 || y < 1 || x + 1 >= p.width() || y + 1 >= p.height()) return false;
  const int here = p.at(x, y).grey();
  const auto edge = [&](Rgb a, Rgb b) {
    return std::abs(a.grey() - b.grey()) >= kEdgeContrast && between(here, a.grey(), b.grey());
  };
  return edge(p.at(x - 1, y), p.at(x + 1, y)) || edge(p.at(x, y - 1), p.at(x, y + 1));
}

bool inAny(const std::vector<Box>& boxes, int x, int y) {
  return std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.contains(x, y); });
}

// The commonest colour of a box in a picture: the background its glyphs sit on.
Rgb commonest(const Picture& picture, const Box& box) {
  std::map<int, int> counts;
  for (int y = std::max(0, box.top); y < std::min(picture.height(), box.top + box.height); ++y)
    for (int x = std::max(0, box.left); x < std::min(picture.width(), box.left + box.width); ++x) {
      const Rgb c = picture.at(x, y);
      ++counts[(c.red << 16) | (c.green << 8) | c.blue];
    }
  if (counts.empty()) return {};
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return {best->first >> 16, (best->first >> 8) & 0xFF, best->first & 0xFF};
}

std::string where(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

int luma(Rgb c) {
  return c.grey();
}

Rgb at(const Picture& p, int x, int y) {
  return p.at(std::clamp(x, 0, p.width() - 1), std::clamp(y, 0, p.height() - 1));
}

// How far `colour` is from the segment of blends between `ground` and `ink`, on its worst
// channel.
int offTheBlends(Rgb colour, Rgb ground, Rgb ink) {
  const int span = luma(ground) - luma(ink);
  const double t =
      span == 0 ? 0.0
                : std::clamp(static_cast<double>(luma(ground) - luma(colour)) / span, 0.0, 1.0);
  const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return channelDistance(
      colour, {mix(ground.red, ink.red), mix(ground.green, ink.green), mix(ground.blue, ink.blue)});
}

// The share of ink in `colour`, 0 for the ground to 1 for the line's ink, by luma.
double coverage(Rgb colour, Rgb ground, Rgb ink) {
  const int span = luma(ground) - luma(ink);
  if (span == 0) return 0.0;
  return std::clamp(static_cast<double>(luma(ground) - luma(colour)) / span, 0.0, 1.0);
}

// The colour of `p` around (x, y), `reach` pixels each way, farthest from `ground`: the ink there.
Rgb inkNear(const Picture& p, int x, int y, int reach, Rgb ground) {
  Rgb ink = ground;
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      const Rgb near = at(p, x + dx, y + dy);
      if (channelDistance(near, ground) > channelDistance(ink, ground)) ink = near;
    }
  return ink;
}

// The most ink of `p` in the 3 x 3 pixels around (x, y).
double mostCoverage(const Picture& p, int x, int y, Rgb ground, Rgb ink) {
  double most = 0.0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      most = std::max(most, coverage(at(p, x + dx, y + dy), ground, ink));
  return most;
}

// The offset of `window` against `expected` that best matches the stretch `box`: up to `reach`
// pixels along the line, one across it.
Point bestOffset(const Picture& window, const Picture& expected, const Box& box, int reach) {
  Point best{0, 0};
  long bestCost = -1;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      long cost = 0;
      for (int y = box.top; y < box.top + box.height; ++y)
        for (int x = box.left; x < box.left + box.width; ++x) {
          const Rgb a = at(window, x + dx, y + dy);
          const Rgb b = at(expected, x, y);
          cost += std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
        }
      // Ties go to the smaller shift.
      if (bestCost < 0 || cost < bestCost ||
          (cost == bestCost && std::abs(dx) + std::abs(dy) < std::abs(best.x) + std::abs(best.y))) {
        bestCost = cost;
        best = {dx, dy};
      }
    }
  return best;
}

struct TextCheck {
  long unexplained = 0;
  long inked = 0;  // pixels of the reference that differ from the line's ground
  std::string first;
};

// Each stretch of the line aligned first; then each pixel of either picture must be a blend of
// the line's ground and the ink the reference has near it (no other hue), and hold no more ink
// than the other picture has within a pixel of it, give or take the engines' glyph contrast.
TextCheck checkText(const Picture& window, const Picture& expected, const Box& line, int reach,
                    Picture& difference) {
  TextCheck check;
  const Rgb ground = commonest(expected, line);
  const Box inside{std::max(0, line.left), std::max(0, line.top),
                   std::min(expected.width(), line.left + line.width) - std::max(0, line.left),
                   std::min(expected.height(), line.top + line.height) - std::max(0, line.top)};
  if (inside.width <= 0 || inside.height <= 0) return check;
  // The line's own ink: its colour farthest from the ground.
  Rgb lineInk = ground;
  for (int y = inside.top; y < inside.top + inside.height; ++y)
    for (int x = inside.left; x < inside.left + inside.width; ++x)
      if (channelDistance(expected.at(x, y), ground) > channelDistance(lineInk, ground))
        lineInk = expected.at(x, y);
  for (int left = inside.left; left < inside.left + inside.width; left += kTextStretch) {
    const Box stretch{left, inside.top, std::min(kTextStretch, inside.left + inside.width - left),
                      inside.height};
    const Point offset = bestOffset(window, expected, stretch, reach);
    for (int y = stretch.top; y < stretch.top + stretch.height; ++y)
      for (int x = stretch.left; x < stretch.left + stretch.width; ++x) {
        const Rgb want = expected.at(x, y);
        const int wx = x + offset.x, wy = y + offset.y;
        const Rgb got = at(window, wx, wy);
        if (channelDistance(want, ground) > kTextTolerance) ++check.inked;
        const Rgb ink = inkNear(expected, x, y, 2, ground);
        // The ink near may be only a light edge in the reference, the other engine's stroke
        // there full: the line's own ink stands for it.
        const bool sameHue = offTheBlends(got, ground, ink) <= kTextTolerance ||
                             offTheBlends(got, ground, lineInk) <= kTextTolerance;
        const bool inkThere = coverage(want, ground, lineInk) <=
                                  mostCoverage(window, wx, wy, ground, lineInk) + kCoverageSlack &&
                              coverage(got, ground, lineInk) <=
                                  mostCoverage(expected, x, y, ground, lineInk) + kCoverageSlack;
        if (sameHue && inkThere) continue;
        if (check.unexplained++ == 0)
          check.first = where(x, y) + " shows " + got.hex() + " where " + want.hex() + " was drawn";
        difference.set(wx, wy, {0, 0, 255});
      }
  }
  return check;
}

}  // namespace

Reference Reference::load(const std::string& name) {
  return load(name, referenceDir());
}

Reference Reference::load(const std::string& name, const std::filesystem::path& dir) {
  Reference reference{name, Picture::readPng(dir / (name + ".png")), {}};
  std::ifstream file(dir / (name + ".text"));
  if (!file) throw std::runtime_error("no text boxes for " + name + " in " + dir.string());
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    TextRun run;
    if (!(fields >> run.box.left >> run.box.top >> run.box.width >> run.box.height)) continue;
    fields >> std::ws;
    std::getline(fields, run.text);
    reference.text.push_back(run);
  }
  return reference;
}

Box Reference::find(const std::string& text) const {
  for (const TextRun& run : this->text)
    if (run.text == text) return run.box;
  throw std::runtime_error("no text \"" + text + "\" in the reference " + name);
}

std::vector<Box> Reference::textAreas() const {
  std::vector<Box> boxes;
  boxes.reserve(text.size());
  for (const TextRun& run : text) boxes.push_back(run.box);
  return textLines(boxes);
}

Comparison compare(const Picture& window, const Reference& reference) {
  const Picture& expected = reference.picture;
  Comparison result;
  result.difference = window;
  result.sameSize = window.width() == expected.width() && window.height() == expected.height();
  if (!result.sameSize) return result;

  const std::vector<Box> text = reference.textAreas();

  for (int y = 0; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x) {
      const Rgb got = window.at(x, y);
      const Rgb want = expected.at(x, y);
      if (channelDistance(got, want) <= kRounding) continue;
      if (inAny(text, x, y)) continue;
      if (antialiasedEdge(window, x, y) || antialiasedEdge(expected, x, y)) continue;
      if (result.offText++ == 0)
        result.firstOffText = where(x, y) + " is " + got.hex() + ", not " + want.hex();
      result.difference.set(x, y, {255, 0, 0});
    }

  for (const Box& line : text) {
    const int reach = kTextMargin + static_cast<int>(std::ceil(line.width * kTextDrift));
    const TextCheck check = checkText(window, expected, line, reach, result.difference);
    const long allowed =
        kTextStrays + static_cast<long>(kTextStrayShare * static_cast<double>(check.inked));
    if (check.unexplained > allowed)
      result.textMismatches.push_back(
          "text at " + where(line.left, line.top) + " " + std::to_string(line.width) + "x" +
          std::to_string(line.height) + ": " + std::to_string(check.unexplained) +
          " pixels unexplained (allowed " + std::to_string(allowed) + "), first " + check.first);
  }
  return result;
}

std::string Comparison::describe() const {
  if (!sameSize) return "the window and the reference differ in size";
  std::ostringstream text;
  text << offText << " pixels outside text differ";
  if (offText > 0) text << " (first: " << firstOffText << ")";
  for (const auto& line : textMismatches) text << "\n  " << line;
  return text.str();
}

ScanLines checkScanLines(const Picture& picture, const Box& area, ScanColour scan,
                         const std::vector<Box>& skip) {
  const auto blend = [&](int fill, int line) {
    return static_cast<int>(std::lround(fill + (line - fill) * scan.alpha / 255.0));
  };
  ScanLines result;
  const int bottom = picture.height() - 1;
  for (int x = area.left; x < area.left + area.width; ++x) {
    for (int y = area.top + 2; y < area.top + area.height - 1; ++y) {
      if ((bottom - y) % 3 != 0) continue;  // not a line row
      if (inAny(skip, x, y)) continue;
      // The rows around a line row: the one below and the two above are bare fill.
      const Rgb fill = picture.at(x, y - 1);
      if (picture.at(x, y - 2) != fill || picture.at(x, y + 1) != fill) continue;
      const Rgb line = picture.at(x, y);
      const Rgb want{blend(fill.red, scan.colour.red), blend(fill.green, scan.colour.green),
                     blend(fill.blue, scan.colour.blue)};
      // Only the overlay, or its absence, may lie between the fill and its blend; anything
      // beyond is something else on this row (a border, a glyph's edge).
      const auto onTheWay = [](int value, int from, int to) {
        return value >= std::min(from, to) - 3 && value <= std::max(from, to) + 3;
      };
      if (!onTheWay(line.red, fill.red, want.red) ||
          !onTheWay(line.green, fill.green, want.green) ||
          !onTheWay(line.blue, fill.blue, want.blue))
        continue;
      if (channelDistance(line, want) <= 1) {
        ++result.right;
      } else if (result.wrong++ == 0) {
        result.firstWrong = "column " + std::to_string(x) + ", row " + std::to_string(y) + ": " +
                            line.hex() + " over " + fill.hex() + ", not " + want.hex();
      }
    }
  }
  return result;
}

std::string ScanLines::describe() const {
  std::string text =
      std::to_string(right) + " line pixels right, " + std::to_string(wrong) + " wrong";
  if (wrong > 0) text += " (first: " + firstWrong + ")";
  return text;
}

}  // namespace mirzu::e2e
