// The comparison that the visual checks rely on: what it lets pass (rounding, antialiased edges,
// glyphs drawn differently) and what it must catch (a flat area off, a shifted edge, lost text,
// banded or missing scan lines). Pictures made here; no display.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "comparison.hpp"

namespace mirzu::e2e {
namespace {

constexpr Rgb kSurface{0xE5, 0xE0, 0xD3};
constexpr Rgb kInk{0x2A, 0x25, 0x1F};
constexpr ScanColour kScan{{0x2B, 0x28, 0x22}, 0x08};
constexpr Rgb kLine{0xDF, 0xDA, 0xCD};  // kScan over kSurface

void paint(Picture& p, const Box& box, Rgb colour) {
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) p.set(x, y, colour);
}

// 60 x 30 of surface with scan lines from the bottom, a dark block at [10, 20) x [10, 20) and
// a line of "text" (ink at [35, 45) x [12, 18)) inside a text box.
Picture scene(int height = 30) {
  Picture p(60, height);
  for (int y = 0; y < height; ++y)
    paint(p, {0, y, 60, 1}, (height - 1 - y) % 3 == 0 ? kLine : kSurface);
  paint(p, {10, 10, 10, 10}, kInk);
  paint(p, {35, 12, 10, 6}, kInk);
  return p;
}

struct Case {
  const char* name;
  std::vector<std::pair<Box, Rgb>> paints;  // what the window shows otherwise than the reference
  bool matches;
  int height = 30;
};

class Compare : public ::testing::TestWithParam<Case> {};

TEST_P(Compare, JudgesTheWindowAgainstTheReference) {
  Picture window = scene(GetParam().height);
  for (const auto& [box, colour] : GetParam().paints) paint(window, box, colour);
  const Comparison result = compare(window, {"scene", scene(), {{{34, 11, 12, 8}, "text"}}});
  EXPECT_EQ(result.matches(), GetParam().matches) << result.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    ::testing::Values(Case{"Identical", {}, true},
                      Case{"RoundedByTwoLevels", {{{30, 4, 1, 1}, {0xE3, 0xE0, 0xD3}}}, true},
                      // Antialiasing halfway across the block's top edge.
                      Case{"AntialiasedEdge", {{{10, 9, 10, 1}, {0x88, 0x83, 0x79}}}, true},
                      // Glyphs drawn lighter and a pixel to the right, inside the text box.
                      Case{"GlyphsDrawnOtherwise",
                           {{{35, 12, 1, 6}, kSurface}, {{45, 12, 1, 6}, {0x50, 0x4C, 0x45}}},
                           true},
                      Case{
                          "FlatAreaOffByThreeLevels", {{{25, 4, 5, 1}, {0xE2, 0xDD, 0xD0}}}, false},
                      Case{"EdgeShiftedByAPixel", {{{20, 10, 1, 10}, kInk}}, false},
                      Case{"TextLost", {{{35, 12, 10, 6}, kSurface}}, false},
                      Case{"OtherSize", {}, false, 31}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanLines, CountsRightLinesAndCatchesMissingOrBandedOnes) {
  const Box all{0, 0, 60, 30};
  const ScanLines intact = checkScanLines(scene(), all, kScan, {});
  EXPECT_EQ(intact.wrong, 0) << intact.describe();
  EXPECT_GT(intact.right, 60 * 7) << intact.describe();

  Picture missing = scene();
  paint(missing, {0, 23, 60, 1}, kSurface);
  EXPECT_GT(checkScanLines(missing, all, kScan, {}).wrong, 30);

  // A soft band: a line and the rows around it all one in-between shade.
  Picture banded = scene();
  paint(banded, {30, 21, 30, 4}, {0xE0, 0xDB, 0xCE});
  EXPECT_GT(checkScanLines(banded, all, kScan, {}).wrong, 0);
}

}  // namespace
}  // namespace mirzu::e2e
