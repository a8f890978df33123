/*
 * Loads the application's icon through the platform's icon services and converts it to top-down
 * RGBA pixels. Each requested size ends in readIconAt, which obtains the module, the icon and its
 * bitmaps in turn and returns the first error it meets. The two load functions create the services
 * themselves and drop the errors: one leaves out the sizes that failed, the other gives an empty
 * optional.
 */
#include "config/default_icon.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace mirzu::config {

namespace {

constexpr int kFallbackIconSide = 32;

// Keeps later sizes at 1 or more: a metric of 0 becomes 32, while 48 stays 48.
int sideOrFallback(int side) {
  return side < 1 ? kFallbackIconSide : side;
}

// Reads a bitmap as width x height top-down 32-bit pixels into a zero-filled buffer; fewer scan
// lines than asked for is a failure.
std::expected<std::vector<std::uint8_t>, platform::SystemError> readPixels(
    const platform::Bitmap& bitmap, std::uint32_t width, std::uint32_t height) {
  // The cast comes first so that the whole product is computed in std::size_t rather than in 32
  // bits.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  const std::uint32_t lines = bitmap.readTopDown32(width, height, pixels);
  if (lines < height) {
    return std::unexpected(platform::SystemError{0, "the icon bitmap gave " +
                                                        std::to_string(lines) + " of " +
                                                        std::to_string(height) + " scan lines"});
  }
  return pixels;
}

// Looks at every fourth byte from index 3 on, the alpha channel, and stops at the first one that
// is not zero.
bool allAlphaZero(const std::vector<std::uint8_t>& pixels) {
  for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
    if (pixels[alpha] != 0) return false;
  }
  return true;
}

// Both sides must be at least 1, which the callers ensure; the unsigned casts would turn a
// negative side into a huge one. The pixels stay in blue-green-red-alpha order until the last
// loop.
std::expected<RgbaImage, platform::SystemError> readIconAt(const platform::IconSystem& system,
                                                           int width, int height) {
  const auto imageWidth = static_cast<std::uint32_t>(width);
  const auto imageHeight = static_cast<std::uint32_t>(height);

  std::expected<std::unique_ptr<platform::Module>, platform::SystemError> module =
      system.ownModule();
  if (!module.has_value()) return std::unexpected(module.error());
  std::expected<std::unique_ptr<platform::Icon>, platform::SystemError> icon =
      module.value()->loadIcon(platform::kApplicationIconResource, width, height);
  if (!icon.has_value()) return std::unexpected(icon.error());
  std::expected<platform::IconParts, platform::SystemError> parts = icon.value()->parts();
  if (!parts.has_value()) return std::unexpected(parts.error());
  const platform::IconParts& bitmaps = parts.value();
  if (!bitmaps.colour) {
    return std::unexpected(
        platform::SystemError{platform::kNotSupported, "monochrome icons are not supported"});
  }

  std::expected<std::vector<std::uint8_t>, platform::SystemError> colour =
      readPixels(*bitmaps.colour, imageWidth, imageHeight);
  if (!colour.has_value()) return std::unexpected(colour.error());
  // A reference, so the steps below edit the buffer in place and the return moves it out without a
  // copy.
  std::vector<std::uint8_t>& pixels = colour.value();

  // An icon without any alpha (an old-style one) keeps its transparency in the mask.
  if (allAlphaZero(pixels)) {
    if (!bitmaps.mask)
      return std::unexpected(platform::SystemError{0, "the icon has no mask bitmap"});
    std::expected<std::vector<std::uint8_t>, platform::SystemError> mask =
        readPixels(*bitmaps.mask, imageWidth, imageHeight);
    if (!mask.has_value()) return std::unexpected(mask.error());
    // Counts whole pixels present in both buffers, so the loop cannot run past the shorter one.
    const std::size_t shared = std::min(pixels.size(), mask.value().size()) / 4;
    for (std::size_t pixel = 0; pixel < shared; ++pixel) {
      // A mask value of 0 marks a pixel to be drawn and becomes alpha 255; any other value becomes
      // 0, fully transparent. Only the first channel of the mask pixel is tested.
      pixels[pixel * 4 + 3] = mask.value()[pixel * 4] == 0 ? 255 : 0;
    }
  }

  // Swaps the first and third channel of each pixel: 10 20 30 FF becomes 30 20 10 FF. Alpha is
  // untouched.
  for (std::size_t pixel = 0; pixel + 3 < pixels.size(); pixel += 4) {
    std::swap(pixels[pixel], pixels[pixel + 2]);
  }
  // The bitmaps, the icon and the module are released here, in that order.
  return RgbaImage{imageWidth, imageHeight, std::move(pixels)};
}

}  // namespace

std::expected<RgbaImage, platform::SystemError> readApplicationIcon(
    const platform::IconSystem& system) {
  // Width and height fall back independently, so one may come from the system while the other is
  // 32.
  return readIconAt(system, sideOrFallback(system.metric(platform::SystemMetric::IconWidth)),
                    sideOrFallback(system.metric(platform::SystemMetric::IconHeight)));
}

std::expected<RgbaImage, platform::SystemError> readApplicationIcon(
    const platform::IconSystem& system, int side) {
  if (side < 1) return readApplicationIcon(system);
  return readIconAt(system, side, side);
}

// The result can be shorter than the list of sides, so a position in it does not tell the size;
// the image's own width does.
std::vector<RgbaImage> readApplicationIcons(const platform::IconSystem& system,
                                            std::span<const int> sides) {
  std::vector<RgbaImage> icons;
  for (const int side : sides) {
    std::expected<RgbaImage, platform::SystemError> icon = readApplicationIcon(system, side);
    if (icon.has_value()) icons.push_back(std::move(icon.value()));
  }
  return icons;
}

std::vector<RgbaImage> loadWindowIcons(std::span<const int> sides) {
  // The temporary services object lives until the end of this full expression, and so outlasts the
  // call that uses it.
  return readApplicationIcons(*platform::makeIconSystem(), sides);
}

std::optional<RgbaImage> loadDefaultWindowIcon() {
  const std::unique_ptr<platform::IconSystem> system = platform::makeIconSystem();
  std::expected<RgbaImage, platform::SystemError> icon = readApplicationIcon(*system);
  if (!icon.has_value()) return std::nullopt;
  return std::move(icon.value());
}

}  // namespace mirzu::config
