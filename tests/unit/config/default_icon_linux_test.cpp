/*
 * Reads application icons through the embedded icon system, using ICO files built in memory in
 * place of the program's own. A file is wrapped in a group under a resource id, the group becomes
 * an icon system, and readApplicationIcon or readApplicationIcons turns it into RGBA images.
 */
#include <gtest/gtest.h>

#include <vector>

#include "config/default_icon.hpp"
#include "ico_fixtures.hpp"
#include "platform/icon_system_linux.hpp"

namespace mirzu::config {
namespace {

using platform::SystemError;

TEST(ReadApplicationIcon, WorksOverThisPlatformsIconFiles) {
  using mirzu::testing::Bgra;
  // Alpha is 0 in every pixel, so the transparency has to come from the mask, which hides rows 0
  // to 15.
  const auto grey = [](std::uint32_t, std::uint32_t) { return Bgra{10, 20, 30, 0}; };
  const auto topHalfTransparent = [](std::uint32_t, std::uint32_t y) { return y < 16; };
  const std::vector<std::uint8_t> oldStyle = mirzu::testing::icoFile(
      {{32, 24, mirzu::testing::iconBitmap(32, 24, grey, topHalfTransparent)}});
  const std::vector<std::uint8_t> monochrome = mirzu::testing::icoFile(
      {{32, 1, mirzu::testing::iconBitmap(32, 1, grey, topHalfTransparent)}});

  const platform::IconGroupResource oldStyleGroup[] = {
      {platform::kApplicationIconResource, oldStyle}};
  const std::expected<RgbaImage, SystemError> icon =
      readApplicationIcon(*platform::makeEmbeddedIconSystem(oldStyleGroup, 32));
  ASSERT_TRUE(icon.has_value()) << icon.error().message;
  // Row 2 lies in the hidden half and gets alpha 0, while row 20 is shown and gets 255. The red
  // byte of row 20 is 30, the third value of the BGRA pixel, so the channels are swapped as well.
  EXPECT_EQ(icon.value().pixels[(2 * 32 + 2) * 4 + 3], 0);
  EXPECT_EQ(icon.value().pixels[(20 * 32 + 2) * 4 + 3], 255);
  EXPECT_EQ(icon.value().pixels[(20 * 32 + 2) * 4], 30);

  const platform::IconGroupResource monochromeGroup[] = {
      {platform::kApplicationIconResource, monochrome}};
  const std::expected<RgbaImage, SystemError> none =
      readApplicationIcon(*platform::makeEmbeddedIconSystem(monochromeGroup, 32));
  ASSERT_FALSE(none.has_value());
  // A 1-bit icon is refused with an error code instead of being converted.
  EXPECT_EQ(none.error().code, 0x80070032u);
}

// Several sizes from one group: each read at its own size, an unreadable one left out.
TEST(ReadApplicationIcons, GivesEachReadableSizeInOrder) {
  using mirzu::testing::Bgra;
  const auto red = [](std::uint32_t, std::uint32_t) { return Bgra{0, 0, 255, 255}; };
  const auto none = [](std::uint32_t, std::uint32_t) { return false; };
  const std::vector<std::uint8_t> file =
      mirzu::testing::icoFile({{16, 32, mirzu::testing::iconBitmap(16, 32, red, none)},
                               {48, 32, mirzu::testing::iconBitmap(48, 32, red, none)}});
  const platform::IconGroupResource group[] = {{platform::kApplicationIconResource, file}};
  const auto system = platform::makeEmbeddedIconSystem(group, 32);
  // The file holds 16 and 48 but no 24. That size is still delivered 24 pixels wide, so asking for
  // a size the file lacks does not leave a gap.
  const int sides[] = {16, 24, 48};
  const std::vector<RgbaImage> icons = readApplicationIcons(*system, sides);
  std::vector<std::uint32_t> got;
  for (const RgbaImage& image : icons) {
    got.push_back(image.width);
    EXPECT_EQ(image.height, image.width);
    EXPECT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * 4);
    EXPECT_EQ(image.pixels[0], 255) << "red first in RGBA";
  }
  EXPECT_EQ(got, (std::vector<std::uint32_t>{16, 24, 48}));

  // The file is the same, but its group has id 7 instead of the application icon's id. No size can
  // be read then, and the result is an empty list.
  const platform::IconGroupResource empty[] = {{7, file}};
  EXPECT_TRUE(readApplicationIcons(*platform::makeEmbeddedIconSystem(empty, 32), sides).empty());
}

}  // namespace
}  // namespace mirzu::config
