/*
 * Builds icon files in memory for the platform tests. iconBitmap writes one image in the bitmap
 * form, and icoFile wraps images in a header and directory; the two are separate, so a test can
 * also wrap bytes that are no image. All numbers go through put16 and put32, lowest byte first.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace mirzu::testing {

using Bgra = std::array<std::uint8_t, 4>;

inline void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A bitmap image as icon files store it: header, (palette), colour rows, AND-mask rows, bottom-up.
inline std::vector<std::uint8_t> iconBitmap(
    std::uint32_t side, std::uint16_t bitCount,
    const std::function<Bgra(std::uint32_t, std::uint32_t)>& colour,
    const std::function<bool(std::uint32_t, std::uint32_t)>& transparent) {
  std::vector<std::uint8_t> out;
  put32(out, 40);
  put32(out, side);
  // Icon bitmaps state twice the real height, as the colour rows and the mask rows are counted
  // together.
  put32(out, side * 2);
  put16(out, 1);
  put16(out, bitCount);
  // Six zero fields of 4 bytes bring the header to the 40 bytes it announces; the first of them is
  // the compression.
  for (int i = 0; i < 6; ++i) put32(out, 0);
  if (bitCount == 1) {
    put32(out, 0x00000000);
    put32(out, 0x00FFFFFF);
  }
  // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which round up to 16
  // bytes.
  const std::size_t colourStride = ((side * bitCount + 31) / 32) * 4;
  const std::size_t maskStride = ((side + 31) / 32) * 4;
  // The test comes before the decrement, so the body sees side - 1 down to 0 and the unsigned
  // counter is never used after wrapping.
  for (std::uint32_t row = side; row-- > 0;) {
    std::vector<std::uint8_t> line(colourStride, 0);
    // At one bit the rows stay zero, which is palette entry 0, and colour is not called.
    for (std::uint32_t x = 0; x < side && bitCount != 1; ++x) {
      const Bgra pixel = colour(x, row);
      // At 24 bits only blue, green and red are copied and the alpha is dropped.
      for (std::size_t b = 0; b < bitCount / 8u; ++b) line[x * (bitCount / 8u) + b] = pixel[b];
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  for (std::uint32_t row = side; row-- > 0;) {
    std::vector<std::uint8_t> line(maskStride, 0);
    for (std::uint32_t x = 0; x < side; ++x) {
      // The leftmost pixel is the highest bit of its byte: x 0 sets 0x80 and x 7 sets 0x01.
      if (transparent(x, row)) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// An icon file holding the given images, each described by its side and depth.
struct IcoImage {
  std::uint32_t side;
  std::uint16_t bitCount;
  std::vector<std::uint8_t> data;
};

inline std::vector<std::uint8_t> icoFile(const std::vector<IcoImage>& images) {
  std::vector<std::uint8_t> out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint16_t>(images.size()));
  // The first image follows the 6-byte header and the 16-byte entries, at 38 for two images.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IcoImage& image : images) {
    // The side has one byte here, and a side of 256 is stored as 0.
    out.push_back(static_cast<std::uint8_t>(image.side % 256));
    out.push_back(static_cast<std::uint8_t>(image.side % 256));
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, image.bitCount);
    put32(out, static_cast<std::uint32_t>(image.data.size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(image.data.size());
  }
  // Must keep the order of the directory, whose offsets were summed up in that order.
  for (const IcoImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

}  // namespace mirzu::testing
