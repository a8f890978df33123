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
// A text line may gain or lose this share of its ink to antialiasing (the engines apply
// different contrast to glyph edges, lighter on one ground and darker on the other).
constexpr double kInkShare = 0.5;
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

long ink(const Picture& picture, const Box& box, Rgb background) {
  long sum = 0;
  for (int y = std::max(0, box.top); y < std::min(picture.height(), box.top + box.height); ++y)
    for (int x = std::max(0, box.left); x < std::min(picture.width(), box.left + box.width); ++x)
      sum += std::abs(picture.at(x, y).grey() - background.grey());
  return sum;
}

std::string where(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

Reference Reference::load(const std::string& name) {
  const auto dir = referenceDir();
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

  for (const Box& box : text) {
    const Rgb background = commonest(expected, box);
    const long want = ink(expected, box, background);
    const long got = ink(window, box, background);
    if (std::abs(got - want) >
        kInkShare * static_cast<double>(want) + static_cast<long>(box.width) * box.height) {
      result.inkMismatches.push_back("text at " + where(box.left, box.top) + " " +
                                     std::to_string(box.width) + "x" + std::to_string(box.height) +
                                     ": ink " + std::to_string(got) + ", not " +
                                     std::to_string(want));
      for (int x = box.left; x < box.left + box.width; ++x)
        for (int y : {box.top, box.top + box.height - 1})
          if (x >= 0 && x < window.width() && y >= 0 && y < window.height())
            result.difference.set(x, y, {0, 0, 255});
    }
  }
  return result;
}

std::string Comparison::describe() const {
  if (!sameSize) return "the window and the reference differ in size";
  std::ostringstream text;
  text << offText << " pixels outside text differ";
  if (offText > 0) text << " (first: " << firstOffText << ")";
  for (const auto& line : inkMismatches) text << "\n  " << line;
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
