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
  EXPECT_EQ(icon.value().pixels[(2 * 32 + 2) * 4 + 3], 0);
  EXPECT_EQ(icon.value().pixels[(20 * 32 + 2) * 4 + 3], 255);
  EXPECT_EQ(icon.value().pixels[(20 * 32 + 2) * 4], 30);

  const platform::IconGroupResource monochromeGroup[] = {
      {platform::kApplicationIconResource, monochrome}};
  const std::expected<RgbaImage, SystemError> none =
      readApplicationIcon(*platform::makeEmbeddedIconSystem(monochromeGroup, 32));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().code, 0x80070032u);
}

}  // namespace
}  // namespace mirzu::config
