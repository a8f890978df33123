/*
 * Tests readApplicationIcon against a fake icon system, and loadDefaultWindowIcon once without any
 * fake. A FakeSpec sets what the fakes deliver or where they fail; FakeSystem hands out a module,
 * the module an icon, and the icon its bitmaps, each referring to that same spec. The fakes write
 * back to it what was requested and how many handles are alive, so a test can check the result,
 * the request and the release of handles together. The spec therefore has to outlive the fakes
 * made from it.
 */
#include "config/default_icon.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ico_fixtures.hpp"

namespace mirzu::config {
namespace {

using platform::SystemError;

// What the fake system has and how it misbehaves. `live` counts the handles not yet released.
struct FakeSpec {
  // Returned for whichever system metric is asked for. With a value of 1 or more, it is the icon
  // size that gets requested.
  int metric = 32;
  bool noModule = false;
  bool noResource = false;
  bool partsFail = false;
  // Upper limit on the scan lines of both bitmaps, besides their own limits. It has to fit the
  // metric: a smaller side gives a short read.
  std::uint32_t side = 32;
  // When unset, the icon has no colour bitmap, which is how a monochrome icon looks.
  std::optional<std::vector<std::uint8_t>> colour;  // BGRA
  std::vector<std::uint8_t> mask;
  std::uint32_t colourLines = 1000;  // scan lines the bitmap gives at most
  std::uint32_t maskLines = 1000;
  // Mutable because the fakes hold the spec by const reference and still record in it.
  mutable int live = 0;
  mutable int requestedWidth = 0, requestedHeight = 0;
  mutable std::uint16_t requestedResource = 0;
};

// Base of the fake module, icon and bitmap that counts them in the spec for as long as they exist.
// Copying is deleted, since a copy would lower the count on destruction without having raised it.
class Handle {
 public:
  explicit Handle(const FakeSpec& fakes) : spec_(fakes) { ++spec_.live; }
  ~Handle() { --spec_.live; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

 protected:
  const FakeSpec& spec_;
};

class FakeBitmap final : public platform::Bitmap, Handle {
 public:
  FakeBitmap(const FakeSpec& fakes, std::vector<std::uint8_t> pixels, std::uint32_t lines)
      : Handle(fakes), pixels_(std::move(pixels)), lines_(lines) {}
  std::uint32_t readTopDown32(std::uint32_t width, std::uint32_t height,
                              std::span<std::uint8_t> out) const override {
    // The smallest limit wins: with 32 lines asked for and a bitmap limit of 31, 31 lines are
    // copied, 3968 bytes at width 32, and 31 is returned. The rest of the output is left
    // untouched. The pixel vector must hold at least the copied bytes.
    const std::uint32_t lines = std::min({height, lines_, spec_.side});
    std::copy_n(pixels_.begin(), std::size_t{lines} * width * 4, out.begin());
    return lines;
  }

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint32_t lines_;
};

class FakeIcon final : public platform::Icon, Handle {
 public:
  using Handle::Handle;
  std::expected<platform::IconParts, SystemError> parts() const override {
    // Fails before a bitmap is made, so just the module and the icon are left to release.
    if (spec_.partsFail) return std::unexpected(SystemError{0x80004005, "no icon info"});
    platform::IconParts parts;
    if (spec_.colour)
      parts.colour = std::make_unique<FakeBitmap>(spec_, *spec_.colour, spec_.colourLines);
    parts.mask = std::make_unique<FakeBitmap>(spec_, spec_.mask, spec_.maskLines);
    return parts;
  }
};

class FakeModule final : public platform::Module, Handle {
 public:
  using Handle::Handle;
  std::expected<std::unique_ptr<platform::Icon>, SystemError> loadIcon(std::uint16_t id, int width,
                                                                       int height) const override {
    // The request is recorded before the failure check, so it can be inspected after a failed load
    // too.
    spec_.requestedResource = id;
    spec_.requestedWidth = width;
    spec_.requestedHeight = height;
    if (spec_.noResource) return std::unexpected(SystemError{0x80070716, "no such resource"});
    return std::unique_ptr<platform::Icon>(std::make_unique<FakeIcon>(spec_));
  }
};

class FakeSystem final : public platform::IconSystem {
 public:
  // The system itself is not a Handle, so it does not add to the live count.
  explicit FakeSystem(const FakeSpec& fakes) : spec_(fakes) {}
  int metric(platform::SystemMetric) const override { return spec_.metric; }
  std::expected<std::unique_ptr<platform::Module>, SystemError> ownModule() const override {
    if (spec_.noModule) return std::unexpected(SystemError{0x8007007E, "no module"});
    return std::unique_ptr<platform::Module>(std::make_unique<FakeModule>(spec_));
  }

 private:
  const FakeSpec& spec_;
};

std::vector<std::uint8_t> filled(std::uint32_t side, std::array<std::uint8_t, 4> bgra) {
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < side * side; ++i)
    pixels.insert(pixels.end(), bgra.begin(), bgra.end());
  return pixels;
}

// The working starting point, from which a test changes the one thing it is about. The alpha of
// 255 makes the mask irrelevant to the result.
FakeSpec opaqueIcon() {
  FakeSpec fakes;
  fakes.colour = filled(32, {10, 20, 30, 255});
  fakes.mask = filled(32, {0, 0, 0, 0});
  return fakes;
}

TEST(ReadApplicationIcon, ReadsThirtyTwoSquareAsRgbaAndReleasesEverything) {
  FakeSpec fakes = opaqueIcon();
  if (!fakes.colour) FAIL() << "the opaque icon has no colour bitmap";
  (*fakes.colour)[4 * 5 + 3] = 128;  // one half-transparent pixel keeps its alpha
  const std::expected<RgbaImage, SystemError> icon = readApplicationIcon(FakeSystem(fakes));
  ASSERT_TRUE(icon.has_value()) << icon.error().message;
  EXPECT_EQ(fakes.requestedResource, 32512);
  EXPECT_EQ(fakes.requestedWidth, 32);
  EXPECT_EQ(fakes.requestedHeight, 32);
  EXPECT_EQ(icon.value().width, 32u);
  EXPECT_EQ(icon.value().height, 32u);
  ASSERT_EQ(icon.value().pixels.size(), 32u * 32 * 4);
  const std::vector<std::uint8_t>& pixels = icon.value().pixels;
  // The stored order is blue, green, red, so 10, 20, 30 comes out as 30, 20, 10, with alpha
  // unchanged.
  EXPECT_EQ((std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 4)),
            (std::vector<std::uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(pixels[4 * 5 + 3], 128);
  // The result is still in scope here, so it must hold its own pixels and no handle.
  EXPECT_EQ(fakes.live, 0);
}

TEST(ReadApplicationIcon, AsksForThirtyTwoWhenTheMetricIsBelowOne) {
  for (int metric : {0, -1}) {
    FakeSpec fakes = opaqueIcon();
    fakes.metric = metric;
    ASSERT_TRUE(readApplicationIcon(FakeSystem(fakes)).has_value());
    EXPECT_EQ(fakes.requestedWidth, 32);
    EXPECT_EQ(fakes.requestedHeight, 32);
  }
  FakeSpec small = opaqueIcon();
  // A positive metric is used as it is. The side is set to match; the pixel vectors keep their 32
  // by 32 size, and the fake copies just the first 16 * 16 * 4 bytes.
  small.metric = 16;
  small.side = 16;
  const std::expected<RgbaImage, SystemError> icon = readApplicationIcon(FakeSystem(small));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon.value().width, 16u);
}

TEST(ReadApplicationIcon, TakesTransparencyFromTheMaskWhenNoPixelHasAlpha) {
  FakeSpec fakes;
  fakes.colour = filled(32, {10, 20, 30, 0});
  // Left half shown (first byte 0), right half hidden.
  fakes.mask = filled(32, {0, 0, 0, 0});
  for (std::uint32_t y = 0; y < 32; ++y) {
    // A first byte of 0xFF hides the pixel. It is set for columns 16 to 31, the right half of the
    // row.
    for (std::uint32_t x = 16; x < 32; ++x) fakes.mask[(y * 32 + x) * 4] = 0xFF;
  }
  fakes.mask[(5 * 32 + 20) * 4 + 1] = 0;  // only the first byte counts
  const std::expected<RgbaImage, SystemError> icon = readApplicationIcon(FakeSystem(fakes));
  ASSERT_TRUE(icon.has_value());
  const std::vector<std::uint8_t>& pixels = icon.value().pixels;
  // Row 5, column 3 lies in the shown half and gets alpha 255 although its colour data had 0;
  // column 20 of the same row is hidden and stays at 0.
  EXPECT_EQ(pixels[(5 * 32 + 3) * 4 + 3], 255);
  EXPECT_EQ(pixels[(5 * 32 + 20) * 4 + 3], 0);
  EXPECT_EQ(pixels[(5 * 32 + 3) * 4], 30);  // and still swapped to red first
}

TEST(ReadApplicationIcon, LeavesAlphaAloneWhenAnyPixelHasIt) {
  FakeSpec fakes;
  fakes.colour = filled(32, {10, 20, 30, 0});
  (*fakes.colour)[3] = 1;
  fakes.mask = filled(32, {0, 0, 0, 0});
  const std::expected<RgbaImage, SystemError> icon = readApplicationIcon(FakeSystem(fakes));
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon.value().pixels[3], 1);
  // The mask would show this pixel with alpha 255. It stays at 0 because pixel 0 has an alpha of
  // 1, and one such pixel is enough for the mask to be ignored.
  EXPECT_EQ(icon.value().pixels[7], 0);
}

TEST(ReadApplicationIcon, FailsWithoutAnIconAndReleasesWhatItHeld) {
  struct Case {
    std::string_view what;
    FakeSpec fakes;
    // The system's code where a system call failed, or 0 where the reader itself found too few
    // scan lines.
    std::uint32_t code;
    std::string_view message;
  };
  std::vector<Case> cases;
  cases.push_back({"no module", opaqueIcon(), 0x8007007E, "no module"});
  cases.back().fakes.noModule = true;
  cases.push_back({"no resource", opaqueIcon(), 0x80070716, "no such resource"});
  cases.back().fakes.noResource = true;
  cases.push_back({"no icon info", opaqueIcon(), 0x80004005, "no icon info"});
  cases.back().fakes.partsFail = true;
  cases.push_back({"monochrome", opaqueIcon(), 0x80070032, "monochrome icons are not supported"});
  // The reader reports this case with a code and message of its own, since none of the fakes
  // supplies them.
  cases.back().fakes.colour.reset();
  cases.push_back({"short colour", opaqueIcon(), 0, "the icon bitmap gave 31 of 32 scan lines"});
  cases.back().fakes.colourLines = 31;
  cases.push_back({"no colour lines", opaqueIcon(), 0, "the icon bitmap gave 0 of 32 scan lines"});
  cases.back().fakes.colourLines = 0;
  cases.push_back({"short mask", opaqueIcon(), 0, "the icon bitmap gave 7 of 32 scan lines"});
  // With alpha 0 throughout, transparency has to come from the mask, so the mask's 7 lines come
  // into play.
  cases.back().fakes.colour = filled(32, {1, 2, 3, 0});
  cases.back().fakes.maskLines = 7;

  for (Case& c : cases) {
    const std::expected<RgbaImage, SystemError> icon = readApplicationIcon(FakeSystem(c.fakes));
    ASSERT_FALSE(icon.has_value()) << c.what;
    EXPECT_EQ(icon.error().code, c.code) << c.what;
    EXPECT_EQ(icon.error().message, c.message) << c.what;
    // The failures happen at different depths, from no handle open to the module, icon and bitmaps
    // all held, and each must leave none alive.
    EXPECT_EQ(c.fakes.live, 0) << c.what;
  }
}

// No fake is involved here: the loader finds its own icon, so the expected bytes are those of the
// real image.
TEST(LoadDefaultWindowIcon, IsTheThirtyTwoPixelApplicationIcon) {
  const std::optional<RgbaImage> icon = loadDefaultWindowIcon();
  if (!icon) FAIL() << "no default window icon";
  EXPECT_EQ(icon->width, 32u);
  EXPECT_EQ(icon->height, 32u);
  // The corner mark of the panel, red first.
  EXPECT_EQ(icon->pixels[(4 * 32 + 4) * 4], 0x9d);
  EXPECT_EQ(icon->pixels[(4 * 32 + 4) * 4 + 2], 0x7f);
}

}  // namespace
}  // namespace mirzu::config
