/*
 * Loads icons through the whole chain of the embedded icon system, from system to module to icon
 * to its colour and mask bitmaps, and reads the pixels back. Some tests use the application icon,
 * others hand their own groups to makeEmbeddedIconSystem to reach damaged, alpha-free and
 * monochrome images. Several let the system go while they still use the module or icon taken from
 * it, so each of those has to work without its maker.
 */
#include "platform/icon_system_linux.hpp"

#include <gtest/gtest.h>

#include "ico_fixtures.hpp"

namespace mirzu::platform {
namespace {

using testing::Bgra;

// Reads a square bitmap into a zeroed buffer at 4 bytes a pixel. A short read is recorded as a
// failure, but the pixels are still returned, with zeros where nothing was written.
std::vector<std::uint8_t> readAll(const Bitmap& bitmap, std::uint32_t side) {
  std::vector<std::uint8_t> pixels(side * side * 4, 0);
  EXPECT_EQ(bitmap.readTopDown32(side, side, pixels), side);
  return pixels;
}

// Expects rows from the top with no padding between them, as readAll returns them.
Bgra pixelAt(const std::vector<std::uint8_t>& pixels, std::uint32_t side, std::uint32_t x,
             std::uint32_t y) {
  const std::size_t at = (y * side + x) * 4;
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(EmbeddedIconSystem, LoadsTheApplicationIconAtThirtyTwoPixels) {
  const std::unique_ptr<IconSystem> system = makeIconSystem();
  EXPECT_EQ(system->metric(SystemMetric::IconWidth), 32);
  EXPECT_EQ(system->metric(SystemMetric::IconHeight), 32);
  auto module = system->ownModule();
  ASSERT_TRUE(module.has_value());
  auto icon = module.value()->loadIcon(kApplicationIconResource, 32, 32);
  ASSERT_TRUE(icon.has_value()) << icon.error().message;
  auto parts = icon.value()->parts();
  ASSERT_TRUE(parts.has_value());
  ASSERT_TRUE(parts.value().colour);
  ASSERT_TRUE(parts.value().mask);

  const std::vector<std::uint8_t> colour = readAll(*parts.value().colour, 32);
  // Values are in the order blue, green, red, alpha, so the paper colour is dc d6 c6 when read as
  // red, green, blue.
  EXPECT_EQ(pixelAt(colour, 32, 0, 0), (Bgra{0xc6, 0xd6, 0xdc, 0xff}));    // paper
  EXPECT_EQ(pixelAt(colour, 32, 16, 16), (Bgra{0xa6, 0x86, 0x3d, 0xff}));  // blue centre
  EXPECT_EQ(pixelAt(colour, 32, 4, 4), (Bgra{0x7f, 0x94, 0x9d, 0xff}));    // corner mark
  EXPECT_EQ(pixelAt(colour, 32, 8, 16), (Bgra{0xd3, 0xe0, 0xe5, 0xff}));   // panel
  // Opaque everywhere, so the mask shows every pixel.
  const std::vector<std::uint8_t> mask = readAll(*parts.value().mask, 32);
  // A step of 4 looks at the first byte of each pixel; 0 in the mask means the icon covers that
  // pixel.
  for (std::size_t i = 0; i < mask.size(); i += 4) ASSERT_EQ(mask[i], 0) << i;
}

TEST(EmbeddedIconSystem, ScalesTheNearestLargerImage) {
  auto module = makeIconSystem()->ownModule();
  ASSERT_TRUE(module.has_value());
  // The application icon holds 16, 24, 32, 48, 64 and 256, so none of these sides is there as it
  // stands. 512 is beyond the largest and has to be enlarged.
  for (int side : {20, 40, 100, 512}) {
    auto icon = module.value()->loadIcon(kApplicationIconResource, side, side);
    ASSERT_TRUE(icon.has_value()) << side;
    auto parts = icon.value()->parts();
    ASSERT_TRUE(parts.has_value());
    const auto s = static_cast<std::uint32_t>(side);
    const std::vector<std::uint8_t> colour = readAll(*parts.value().colour, s);
    // The centre is blue at each size, so this one point can be checked without knowing how the
    // edges were scaled.
    EXPECT_EQ(pixelAt(colour, s, s / 2, s / 2), (Bgra{0xa6, 0x86, 0x3d, 0xff})) << side;
  }
}

TEST(EmbeddedIconSystem, ReportsMissingAndDamagedResources) {
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  // The directory is in order, so parsing succeeds and only the decoding of the 64 filler bytes
  // can fail.
  const std::vector<std::uint8_t> badImage =
      testing::icoFile({{32, 32, std::vector<std::uint8_t>(64, 9)}});
  const IconGroupResource groups[] = {{7, garbage}, {8, badImage}};
  // The system is a temporary and is gone after this statement; the module is used on its own from
  // here.
  auto module = makeEmbeddedIconSystem(groups, 32)->ownModule();
  ASSERT_TRUE(module.has_value());

  struct Case {
    std::uint16_t id;
    int side;
    std::uint32_t code;
  };
  // The last case asks for group 7, which is damaged as well, yet expects the code for the size:
  // the size has to be checked before the file is parsed.
  const Case cases[] = {
      {kApplicationIconResource, 32, 0x80070716},  // not there at all
      {7, 32, 0x8007000D},                         // not an icon file
      {8, 32, 0x8007000D},                         // an image that does not decode
      {7, 0, 0x80070057},                          // no size
  };
  for (const Case& c : cases) {
    auto icon = module.value()->loadIcon(c.id, c.side, c.side);
    // Fatal, because error() may only be read when there is no value.
    ASSERT_FALSE(icon.has_value()) << c.id;
    EXPECT_EQ(icon.error().code, c.code) << c.id << ": " << icon.error().message;
  }
}

TEST(EmbeddedIconSystem, KeepsBitmapIconsAsTheirTwoParts) {
  // Alpha 0 is what a 24-bit image decodes to, so the pixel read back can be compared with this
  // one directly.
  const auto grey = [](std::uint32_t, std::uint32_t) { return Bgra{10, 20, 30, 0}; };
  const auto leftHalfTransparent = [](std::uint32_t x, std::uint32_t) { return x < 16; };
  const std::vector<std::uint8_t> noAlpha =
      testing::icoFile({{32, 24, testing::iconBitmap(32, 24, grey, leftHalfTransparent)}});
  const std::vector<std::uint8_t> monochrome =
      testing::icoFile({{32, 1, testing::iconBitmap(32, 1, grey, leftHalfTransparent)}});
  const IconGroupResource groups[] = {{1, noAlpha}, {2, monochrome}};
  auto module = makeEmbeddedIconSystem(groups, 32)->ownModule();

  auto colourIcon = module.value()->loadIcon(1, 32, 32);
  ASSERT_TRUE(colourIcon.has_value());
  auto colourParts = colourIcon.value()->parts();
  ASSERT_TRUE(colourParts.value().colour);
  // Column 20 lies in the opaque half, which starts at 16.
  EXPECT_EQ(pixelAt(readAll(*colourParts.value().colour, 32), 32, 20, 5), (Bgra{10, 20, 30, 0}));
  const std::vector<std::uint8_t> mask = readAll(*colourParts.value().mask, 32);
  // Column 3 is transparent and column 20 opaque, so the mask holds 0xFF and 0x00 there.
  EXPECT_EQ(pixelAt(mask, 32, 3, 3)[0], 0xFF);
  EXPECT_EQ(pixelAt(mask, 32, 20, 3)[0], 0x00);

  auto monochromeIcon = module.value()->loadIcon(2, 32, 32);
  ASSERT_TRUE(monochromeIcon.has_value());
  auto monochromeParts = monochromeIcon.value()->parts();
  // A one-bit icon has no colour bitmap, only a mask; callers must test colour before using it.
  EXPECT_FALSE(monochromeParts.value().colour);
  EXPECT_TRUE(monochromeParts.value().mask);
}

TEST(EmbeddedIconSystem, CopiesNoMoreScanLinesThanTheBitmapHas) {
  // System and module are both temporaries here, so the icon outlives them.
  auto icon = makeIconSystem()->ownModule().value()->loadIcon(kApplicationIconResource, 16, 16);
  ASSERT_TRUE(icon.has_value());
  auto parts = icon.value()->parts();
  // Room for 32 lines is offered and asked for, but the bitmap has 16.
  std::vector<std::uint8_t> pixels(16 * 32 * 4, 0);
  EXPECT_EQ(parts.value().colour->readTopDown32(16, 32, pixels), 16u);
  // 192 bytes hold three lines of 16 pixels at 4 bytes each, so the buffer sets the limit here and
  // not the line count asked for.
  std::vector<std::uint8_t> tooSmall(16 * 4 * 3, 0);
  EXPECT_EQ(parts.value().colour->readTopDown32(16, 16, tooSmall), 3u);
}

}  // namespace
}  // namespace mirzu::platform
