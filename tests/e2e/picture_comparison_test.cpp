// The comparison that the visual checks rely on: what it lets pass (rounding, antialiased edges,
// glyphs drawn differently) and what it must catch (a flat area off, a shifted edge, lost text,
// banded or missing scan lines). Pictures made here; no display.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "comparison.hpp"

namespace mirzu::e2e {
namespace {

constexpr Rgb kSurface{0xE5, 0xE0, 0xD3};
constexpr Rgb kInk{0x2A, 0x25, 0x1F};
constexpr ScanColour kScan{{0x2B, 0x28, 0x22}, 0x08};
constexpr Rgb kLine{0xDF, 0xDA, 0xCD};  // kScan over kSurface

// 60 x 30 of surface with scan lines from the bottom, a dark block at [10, 20) x [10, 20) and
// a line of "text" (ink at [35, 45) x [12, 18)) inside a text box.
Picture scene() {
  Picture p(60, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) p.set(x, y, (29 - y) % 3 == 0 ? kLine : kSurface);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) p.set(x, y, kInk);
  for (int y = 12; y < 18; ++y)
    for (int x = 35; x < 45; ++x) p.set(x, y, kInk);
  return p;
}

Reference referenceOf(Picture picture) {
  return {"scene", std::move(picture), {{{34, 11, 12, 8}, "text"}}};
}

struct Case {
  const char* name;
  std::function<void(Picture&)> change;
  bool matches;
};

class Compare : public ::testing::TestWithParam<Case> {};

TEST_P(Compare, JudgesTheWindowAgainstTheReference) {
  Picture window = scene();
  GetParam().change(window);
  EXPECT_EQ(compare(window, referenceOf(scene())).matches(), GetParam().matches)
      << compare(window, referenceOf(scene())).describe();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    ::testing::Values(Case{"Identical", [](Picture&) {}, true},
                      Case{"RoundedByTwoLevels",
                           [](Picture& p) {
                             p.set(30, 4, {0xE3, 0xE0, 0xD3});
                           },
                           true},
                      // Antialiasing halfway across the block's top edge.
                      Case{"AntialiasedEdge",
                           [](Picture& p) {
                             for (int x = 10; x < 20; ++x) p.set(x, 9, {0x88, 0x83, 0x79});
                           },
                           true},
                      // Glyphs drawn lighter and a pixel to the right, inside the text box.
                      Case{"GlyphsDrawnOtherwise",
                           [](Picture& p) {
                             for (int y = 12; y < 18; ++y) {
                               p.set(35, y, kSurface);
                               p.set(45, y, {0x50, 0x4C, 0x45});
                             }
                           },
                           true},
                      Case{"FlatAreaOffByThreeLevels",
                           [](Picture& p) {
                             for (int x = 25; x < 30; ++x) p.set(x, 4, {0xE2, 0xDD, 0xD0});
                           },
                           false},
                      Case{"EdgeShiftedByAPixel",
                           [](Picture& p) {
                             for (int y = 10; y < 20; ++y) p.set(20, y, kInk);
                           },
                           false},
                      Case{"TextLost",
                           [](Picture& p) {
                             for (int y = 12; y < 18; ++y)
                               for (int x = 35; x < 45; ++x) p.set(x, y, kSurface);
                           },
                           false},
                      Case{"OtherSize", [](Picture& p) { p = Picture(60, 31); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScanLines, CountsRightLinesAndCatchesMissingOrBandedOnes) {
  const Box all{0, 0, 60, 30};
  const ScanLines intact = checkScanLines(scene(), all, kScan, {});
  EXPECT_EQ(intact.wrong, 0) << intact.describe();
  EXPECT_GT(intact.right, 60 * 7) << intact.describe();

  Picture missing = scene();
  for (int x = 0; x < 60; ++x) missing.set(x, 23, kSurface);
  EXPECT_GT(checkScanLines(missing, all, kScan, {}).wrong, 30);

  // Soft bands: the line a level lighter than it should be, its neighbours a level darker.
  Picture banded = scene();
  for (int x = 30; x < 60; ++x) {
    banded.set(x, 23, {0xE0, 0xDB, 0xCE});
    for (int y : {21, 22, 24}) banded.set(x, y, {0xE0, 0xDB, 0xCE});
  }
  EXPECT_GT(checkScanLines(banded, all, kScan, {}).wrong, 0);
}

}  // namespace
}  // namespace mirzu::e2e
