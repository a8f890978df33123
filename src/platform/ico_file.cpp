/*
 * Reads an icon file held in memory and turns its bitmap images into BGRA pixel arrays. A caller
 * parses the directory, chooses an entry by size, and then tests that entry's data for PNG,
 * because the decoder here handles only uncompressed bitmaps. Decoding gives top-down colour and
 * mask arrays of four bytes a pixel, the layout that the mask and scaling helpers also work on.
 * The functions share no state, but the parsed entries are views into the file's bytes, which must
 * outlive them.
 */
#include "platform/ico_file.hpp"

#include <algorithm>
#include <array>

namespace mirzu::platform {

namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kDirectoryEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;
// Icons larger than this are not icons; refusing them keeps a corrupt header from asking for
// gigabytes.
constexpr std::int64_t kLargestSide = 1024;

// Little-endian, with no range check: callers must first make sure that at + 1 lies inside
// `bytes`.
std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint32_t sideFromDirectory(std::uint8_t stored) {
  return stored == 0 ? 256 : stored;
}

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 = 4
// units, or 16 bytes for 15 bytes of pixels.
std::size_t rowStride(std::uint32_t width, std::uint32_t bitsPerPixel) {
  return ((static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

}  // namespace

std::optional<std::vector<IcoEntry>> parseIcoFile(std::span<const std::uint8_t> file) {
  if (file.size() < kDirectoryHeaderSize || read16(file, 0) != 0 || read16(file, 2) != 1) {
    return std::nullopt;
  }
  const std::size_t count = read16(file, 4);
  if (file.size() < kDirectoryHeaderSize + count * kDirectoryEntrySize) return std::nullopt;

  std::vector<IcoEntry> entries;
  entries.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t at = kDirectoryHeaderSize + index * kDirectoryEntrySize;
    const std::size_t size = read32(file, at + 8);
    const std::size_t offset = read32(file, at + 12);
    // The offset is tested first so that the subtraction cannot wrap; adding offset and size
    // instead could overflow where size_t has 32 bits. One bad entry refuses the whole file, while
    // a directory with no entries gives an empty list.
    if (offset > file.size() || size > file.size() - offset || size == 0) return std::nullopt;
    entries.push_back(IcoEntry{
        .width = sideFromDirectory(file[at]),
        .height = sideFromDirectory(file[at + 1]),
        .bitCount = read16(file, at + 6),
        .data = file.subspan(offset, size),
    });
  }
  return entries;
}

std::optional<std::size_t> chooseIcoEntry(std::span<const IcoEntry> entries, std::uint32_t width,
                                          std::uint32_t height) {
  std::optional<std::size_t> exact, larger, smaller;
  const auto area = [&](std::size_t i) {
    return static_cast<std::uint64_t>(entries[i].width) * entries[i].height;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IcoEntry& entry = entries[i];
    if (entry.width == width && entry.height == height) {
      // Only a strictly deeper image replaces the first, so equal ones keep file order.
      if (!exact || entry.bitCount > entries[*exact].bitCount) exact = i;
    } else if (entry.width >= width && entry.height >= height) {
      if (!larger || area(i) < area(*larger)) larger = i;
    } else if (!smaller || area(i) > area(*smaller)) {
      // Also takes entries that are larger on one side only: for 32x32 wanted, 48x16 lands here.
      smaller = i;
    }
  }
  if (exact) return exact;
  if (larger) return larger;
  return smaller;
}

bool isPngStream(std::span<const std::uint8_t> data) {
  constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The size test guards std::equal, which would otherwise read past short data.
  return data.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), data.begin());
}

std::optional<DecodedIcon> decodeIcoBitmap(std::span<const std::uint8_t> data) {
  // The header's own size field may exceed 40, and the pixel data is located from it; the fields
  // read below all lie within the first 40 bytes.
  if (data.size() < kBitmapHeaderSize || read32(data, 0) < kBitmapHeaderSize) return std::nullopt;
  const auto width = static_cast<std::int32_t>(read32(data, 4));
  // The stored height covers the colour rows and the mask rows.
  const auto doubleHeight = static_cast<std::int32_t>(read32(data, 8));
  const std::uint16_t bitCount = read16(data, 14);
  const std::uint32_t compression = read32(data, 16);
  const std::uint32_t coloursUsed = read32(data, 32);
  // A 32-pixel-high icon stores 64 here, so an odd value is refused, as is a negative one. A PNG
  // stream also ends here, since its bytes 4 to 7 read as a width far above the limit.
  if (width <= 0 || width > kLargestSide || doubleHeight <= 0 || doubleHeight % 2 != 0 ||
      doubleHeight / 2 > kLargestSide || compression != 0) {
    return std::nullopt;
  }
  if (bitCount != 1 && bitCount != 24 && bitCount != 32) return std::nullopt;

  DecodedIcon icon;
  icon.width = static_cast<std::uint32_t>(width);
  icon.height = static_cast<std::uint32_t>(doubleHeight / 2);
  // Only one-bit images are taken to have a palette, at four bytes a colour; a count of 0 means
  // both colours, so 8 bytes.
  const std::size_t paletteSize = bitCount == 1 ? (coloursUsed == 0 ? 2 : coloursUsed) * 4 : 0;
  const std::size_t colourStride = rowStride(icon.width, bitCount);
  const std::size_t maskStride = rowStride(icon.width, 1);
  const std::size_t colourStart = read32(data, 0) + paletteSize;
  const std::size_t maskStart = colourStart + colourStride * icon.height;
  // This covers every row read in the loops below, which do no checking of their own.
  if (colourStart > data.size() || maskStart + maskStride * icon.height > data.size()) {
    return std::nullopt;
  }

  const std::size_t pixelCount = static_cast<std::size_t>(icon.width) * icon.height;
  icon.mask.assign(pixelCount * 4, 0);
  // Null for a one-bit image, whose colour rows are skipped over and leave `colour` absent.
  std::vector<std::uint8_t>* colour =
      bitCount == 1 ? nullptr : &icon.colour.emplace(pixelCount * 4, 0);
  for (std::uint32_t y = 0; y < icon.height; ++y) {
    // Rows are stored bottom-up.
    const std::size_t sourceRow = icon.height - 1 - y;
    const std::uint8_t* colourRow = data.data() + colourStart + sourceRow * colourStride;
    const std::uint8_t* maskRow = data.data() + maskStart + sourceRow * maskStride;
    for (std::uint32_t x = 0; x < icon.width; ++x) {
      const std::size_t pixel = (static_cast<std::size_t>(y) * icon.width + x) * 4;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      std::fill_n(icon.mask.begin() + static_cast<std::ptrdiff_t>(pixel), 3,
                  transparent ? 0xFF : 0x00);
      if (bitCount == 32) {
        std::copy_n(colourRow + x * 4, 4, colour->begin() + static_cast<std::ptrdiff_t>(pixel));
      } else if (bitCount == 24) {
        // No alpha channel: the alpha byte stays 0 and the mask decides.
        std::copy_n(colourRow + x * 3, 3, colour->begin() + static_cast<std::ptrdiff_t>(pixel));
      }
    }
  }
  return icon;
}

// Any alpha above 0 counts as shown. A 24-bit image from decodeIcoBitmap has alpha 0 throughout
// and would come out wholly transparent, so it needs its decoded mask instead.
std::vector<std::uint8_t> maskFromAlpha(std::span<const std::uint8_t> bgra) {
  std::vector<std::uint8_t> mask(bgra.size(), 0);
  for (std::size_t pixel = 0; pixel + 3 < bgra.size(); pixel += 4) {
    if (bgra[pixel + 3] == 0)
      std::fill_n(mask.begin() + static_cast<std::ptrdiff_t>(pixel), 3, 0xFF);
  }
  return mask;
}

// `bgra` must hold width * height * 4 bytes; an empty source gives an all-zero image.
std::vector<std::uint8_t> scaleNearest(std::span<const std::uint8_t> bgra, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t newWidth,
                                       std::uint32_t newHeight) {
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(newWidth) * newHeight * 4, 0);
  if (width == 0 || height == 0) return scaled;
  for (std::uint32_t y = 0; y < newHeight; ++y) {
    const std::uint64_t sourceY = static_cast<std::uint64_t>(y) * height / newHeight;
    for (std::uint32_t x = 0; x < newWidth; ++x) {
      // Rounds down, so the result stays below `width`: from 48 to 32 pixels, x = 31 reads column
      // 46.
      const std::uint64_t sourceX = static_cast<std::uint64_t>(x) * width / newWidth;
      std::copy_n(bgra.begin() + static_cast<std::ptrdiff_t>((sourceY * width + sourceX) * 4), 4,
                  scaled.begin() + static_cast<std::ptrdiff_t>(
                                       (static_cast<std::size_t>(y) * newWidth + x) * 4));
    }
  }
  return scaled;
}

}  // namespace mirzu::platform
