#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirzu::platform {

// One image of an icon file, as its directory describes it.
struct IcoEntry {
  std::uint32_t width = 0;  // the directory writes 256 as 0
  std::uint32_t height = 0;
  std::uint16_t bitCount = 0;
  std::span<const std::uint8_t> data;  // a PNG stream or a device-independent bitmap
};

// The images of an icon file (reserved 0, type 1, then the directory). None for anything else,
// including an entry whose data lies outside the file.
std::optional<std::vector<IcoEntry>> parseIcoFile(std::span<const std::uint8_t> file);

// Which image to load for a size: an exact match (the deepest colour first), else the smallest
// larger one (to be scaled down), else the largest smaller one. None for an empty list.
std::optional<std::size_t> chooseIcoEntry(std::span<const IcoEntry> entries, std::uint32_t width,
                                          std::uint32_t height);

bool isPngStream(std::span<const std::uint8_t> data);

// An icon image decoded into the two parts the system keeps: colour as straight-alpha BGRA
// (absent for a monochrome image) and the mask as BGRA whose first byte is 0 where the pixel is
// shown and 255 where it is transparent.
struct DecodedIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::vector<std::uint8_t>> colour;
  std::vector<std::uint8_t> mask;
};

// Decodes a bitmap image of an icon file (header, colour rows and AND-mask rows, bottom-up) of
// 1, 24 or 32 bits per pixel. None for other depths or truncated data.
std::optional<DecodedIcon> decodeIcoBitmap(std::span<const std::uint8_t> data);

// The mask that the system derives from an image with alpha: transparent where alpha is 0.
std::vector<std::uint8_t> maskFromAlpha(std::span<const std::uint8_t> bgra);

// Nearest-neighbour scaling of a 32-bit image.
std::vector<std::uint8_t> scaleNearest(std::span<const std::uint8_t> bgra, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t newWidth,
                                       std::uint32_t newHeight);

}  // namespace mirzu::platform
