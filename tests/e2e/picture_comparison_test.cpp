// The comparison that the visual checks rely on: what it lets pass (rounding, antialiased edges,
// glyphs drawn differently) and what it must catch (a flat area off, a shifted edge, lost text,
// banded or missing scan lines). Pictures made here; no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

// The real thing: WebKit's picture of the home view's top left (the window, software mode) and
// Chromium's of the same state. Their glyphs differ in antialiasing and advance only; the
// mutations are the regressions a comparison of ink totals let through.
class RealText : public ::testing::Test {
 public:
  static Reference chromium() {
    return Reference::load("home-paper-chromium", MIRZU_COMPARISON_FIXTURES);
  }
  static Picture webkit() {
    return Picture::readPng(std::filesystem::path(MIRZU_COMPARISON_FIXTURES) /
                            "home-paper-webkit.png");
  }
  // The box of a text run as WebKit draws it: Chromium's, grown by WebKit's wider advance, and
  // still inside the area the comparison treats as that line's text.
  static Box drawn(const Reference& reference, const std::string& text) {
    Box box = reference.find(text);
    box.width += box.width / 20 + 2;
    return box;
  }
  // The ground of each row (scan lines darken every third): the pixel left of the run.
  static Rgb groundOf(const Picture& p, const Box& box, int y) { return p.at(box.left - 3, y); }
};

TEST_F(RealText, TheOtherEnginesAntialiasingPasses) {
  const Comparison result = compare(webkit(), chromium());
  EXPECT_TRUE(result.matches()) << result.describe();
}

using Mutation = std::function<void(Picture&, const Reference&)>;
struct MutationCase {
  const char* name;
  Mutation mutate;
};

class RealTextMutated : public RealText, public ::testing::WithParamInterface<MutationCase> {};

TEST_P(RealTextMutated, IsCaught) {
  const Reference reference = chromium();
  Picture window = webkit();
  GetParam().mutate(window, reference);
  const Comparison result = compare(window, reference);
  EXPECT_FALSE(result.matches()) << "the comparison let it through: " << result.describe();
}

// Each pixel of `box` through `change`.
void recolour(Picture& p, const Box& box, const std::function<Rgb(Rgb)>& change) {
  for (int y = box.top; y < box.top + box.height; ++y)
    for (int x = box.left; x < box.left + box.width; ++x) p.set(x, y, change(p.at(x, y)));
}

INSTANTIATE_TEST_SUITE_P(
    Regressions, RealTextMutated,
    ::testing::Values(
        // The breadcrumb's accent becomes a grey of the same luma.
        MutationCase{"AccentLost",
                     [](Picture& p, const Reference& r) {
                       recolour(p, RealText::drawn(r, "\u2302 Mirzu \u00B7 home"), [](Rgb c) {
                         if (c.grey() > 200) return c;  // the ground stays
                         const int grey = c.grey();
                         return Rgb{grey, grey, grey};
                       });
                     }},
        // The version line drawn mirrored.
        MutationCase{"RunMirrored",
                     [](Picture& p, const Reference& r) {
                       const Box box = RealText::drawn(r, "0.1.0 \u00B7 base 1.0");
                       const Picture copy = p;
                       for (int y = box.top; y < box.top + box.height; ++y)
                         for (int x = box.left; x < box.left + box.width; ++x)
                           p.set(x, y, copy.at(box.left + box.width - 1 - (x - box.left), y));
                     }},
        // The last third of "Timers"' glyph columns erased to the ground.
        MutationCase{"RunErased",
                     [](Picture& p, const Reference& r) {
                       const Box box = RealText::drawn(r, "Timers");
                       for (int y = box.top; y < box.top + box.height; ++y)
                         for (int x = box.left + box.width * 2 / 3; x < box.left + box.width; ++x)
                           p.set(x, y, RealText::groundOf(p, box, y));
                     }},
        // The title's ink turns reddish.
        MutationCase{"TitleReddish",
                     [](Picture& p, const Reference& r) {
                       recolour(p, r.find("Mirzu"), [](Rgb c) {
                         if (c.grey() > 150) return c;
                         return Rgb{std::min(255, c.red + 64), std::max(0, c.green - 16),
                                    std::max(0, c.blue - 16)};
                       });
                     }},
        // A glyph changed: "Cloud" drawn as "lloud", its round "C" replaced by a copy of the
        // upright "l" beside it.
        MutationCase{"GlyphChanged",
                     [](Picture& p, const Reference& r) {
                       const Box box = RealText::drawn(r, "Cloud");
                       const Picture copy = p;
                       for (int y = box.top; y < box.top + box.height; ++y)
                         for (int x = 0; x < 10; ++x)
                           p.set(box.left + x, y,
                                 x >= 2 && x < 6 ? copy.at(box.left + x + 8, y)
                                                 : RealText::groundOf(copy, box, y));
                     }},
        // The version line three rows lower.
        MutationCase{"LineShifted",
                     [](Picture& p, const Reference& r) {
                       const Box box = RealText::drawn(r, "0.1.0 \u00B7 base 1.0");
                       const Picture copy = p;
                       for (int y = box.top; y < box.top + box.height + 3; ++y)
                         for (int x = box.left; x < box.left + box.width; ++x)
                           p.set(x, y, copy.at(x, y - 3));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::e2e
