/*
 * Checks the way from an icon file to pixels: splitting the file into entries, choosing the entry
 * for a wanted size, decoding a bitmap entry into colour and mask, and scaling pixels. Good input
 * is the application's embedded icon or is built in memory. Damaged input is mostly a good one
 * with one field changed or its end cut off, so that a single cause explains each refusal. Pixels
 * are four bytes in the order blue, green, red, alpha.
 */
#include "platform/ico_file.hpp"

#include <gtest/gtest.h>

#include "ico_fixtures.hpp"
#include "platform/icon_system.hpp"
#include "platform/icon_system_linux.hpp"

namespace mirzu::platform {
namespace {

using testing::Bgra;

// Gives an empty span when no group has the id. parseIcoFile refuses an empty file, so the test
// below then fails at its first check.
std::span<const std::uint8_t> applicationIconFile() {
  for (const IconGroupResource& group : embeddedIconGroups()) {
    if (group.id == kApplicationIconResource) return group.iconFile;
  }
  return {};
}

TEST(ParseIcoFile, ReadsTheSixPngImagesOfTheApplicationIcon) {
  const auto entries = parseIcoFile(applicationIconFile());
  if (!entries) FAIL() << "the icon file is not read";
  ASSERT_EQ(entries->size(), 6u);
  // An icon directory keeps each side in one byte, where 0 stands for 256, so the last side also
  // checks that conversion.
  const std::uint32_t sides[] = {16, 24, 32, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ((*entries)[i].width, sides[i]);
    EXPECT_EQ((*entries)[i].height, sides[i]);
    EXPECT_EQ((*entries)[i].bitCount, 32);
    EXPECT_TRUE(isPngStream((*entries)[i].data)) << sides[i];
  }
}

TEST(ParseIcoFile, RefusesWhatIsNotAnIconFile) {
  // Ten bytes of 1 are neither a PNG nor a bitmap, yet the file must be read: parsing checks the
  // directory and the ranges, not what an image holds.
  std::vector<std::uint8_t> valid = testing::icoFile({{4, 32, std::vector<std::uint8_t>(10, 1)}});
  ASSERT_TRUE(parseIcoFile(valid));

  std::vector<std::uint8_t> cursor = valid;
  cursor[2] = 2;  // type 2 is a cursor file
  // Twelve bytes are the 6-byte header and 6 of the entry's 16.
  std::vector<std::uint8_t> truncatedDirectory(valid.begin(), valid.begin() + 12);
  std::vector<std::uint8_t> truncatedImage(valid.begin(), valid.end() - 1);
  std::vector<std::uint8_t> offsetPastEnd = valid;
  // Byte 18 is the lowest byte of the first entry's image offset (6 + 12), so the image would
  // start at 255 or later, past the end of this small file.
  offsetPastEnd[18] = 0xFF;
  std::vector<std::uint8_t> emptyImage = testing::icoFile({{4, 32, {}}});
  const std::vector<std::uint8_t> cases[] = {
      {}, {0, 0, 1}, cursor, truncatedDirectory, truncatedImage, offsetPastEnd, emptyImage};
  for (const auto& file : cases) EXPECT_FALSE(parseIcoFile(file)) << file.size();
}

TEST(ChooseIcoEntry, PrefersExactThenNearestLargerThenLargestSmaller) {
  const auto entry = [](std::uint32_t side, std::uint16_t bits) {
    return IcoEntry{side, side, bits, {}};
  };
  const std::vector<IcoEntry> entries = {entry(16, 32), entry(32, 8),   entry(32, 32),
                                         entry(48, 32), entry(256, 32), entry(24, 32)};
  struct Case {
    std::uint32_t side;
    std::size_t chosen;
  };
  // Of the two entries of side 32 the deeper one wins, index 2 over 1. Side 20 takes 24 although
  // it is listed last, 40 takes 48, and 512 falls back to 256, as nothing is larger.
  const Case cases[] = {{32, 2}, {16, 0}, {20, 5}, {40, 3}, {100, 4}, {256, 4}, {512, 4}, {8, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(chooseIcoEntry(entries, c.side, c.side), c.chosen) << c.side;
  EXPECT_FALSE(chooseIcoEntry({}, 32, 32));
}

TEST(DecodeIcoBitmap, ReadsColourAndMaskRowsTopDown) {
  // Each pixel carries its own position in blue and green, so flipped or shifted rows show up as
  // wrong values.
  const auto colour = [](std::uint32_t x, std::uint32_t y) {
    return Bgra{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 0x80};
  };
  const auto transparentTopRow = [](std::uint32_t, std::uint32_t y) { return y == 0; };

  // Width 5 makes row padding count: at 24 bits a row is 15 bytes, stored as 16. Bitmap rows are
  // stored bottom up, so an unflipped result would hold 1, not 3, at row 3.
  for (std::uint16_t bits : {24, 32}) {
    const auto icon = decodeIcoBitmap(testing::iconBitmap(5, bits, colour, transparentTopRow));
    ASSERT_TRUE(icon) << bits;
    EXPECT_EQ(icon->width, 5u);
    EXPECT_EQ(icon->height, 5u);
    ASSERT_TRUE(icon->colour);
    const std::vector<std::uint8_t>& pixels = *icon->colour;
    const std::size_t x2y3 = (3 * 5 + 2) * 4;
    EXPECT_EQ(pixels[x2y3], 2);
    EXPECT_EQ(pixels[x2y3 + 1], 3);
    EXPECT_EQ(pixels[x2y3 + 2], 7);
    EXPECT_EQ(pixels[x2y3 + 3], bits == 32 ? 0x80 : 0);  // 24 bits carry no alpha
    EXPECT_EQ(icon->mask[0], 0xFF);                      // top row transparent
    EXPECT_EQ(icon->mask[(4 * 5) * 4], 0x00);
  }

  const auto monochrome = decodeIcoBitmap(testing::iconBitmap(8, 1, colour, transparentTopRow));
  ASSERT_TRUE(monochrome);
  EXPECT_FALSE(monochrome->colour);
  EXPECT_EQ(monochrome->mask[0], 0xFF);
}

TEST(DecodeIcoBitmap, RefusesOtherDepthsAndDamagedData) {
  const auto colour = [](std::uint32_t, std::uint32_t) { return Bgra{}; };
  const auto opaque = [](std::uint32_t, std::uint32_t) { return false; };
  // The changed bytes below are fields of the 40-byte bitmap header: 14 the bit count, 8 the
  // height, 16 the compression, 6 the third byte of the width.
  std::vector<std::uint8_t> eightBit = testing::iconBitmap(4, 32, colour, opaque);
  eightBit[14] = 8;
  std::vector<std::uint8_t> truncated = testing::iconBitmap(4, 32, colour, opaque);
  truncated.pop_back();
  std::vector<std::uint8_t> oddHeight = testing::iconBitmap(4, 32, colour, opaque);
  // An icon's height field counts colour and mask rows together, 8 for this image; 7 cannot be
  // halved.
  oddHeight[8] = 7;
  std::vector<std::uint8_t> compressed = testing::iconBitmap(4, 32, colour, opaque);
  compressed[16] = 3;
  std::vector<std::uint8_t> huge = testing::iconBitmap(4, 32, colour, opaque);
  huge[6] = 0x10;  // 1 MiB wide
  // The last input is 39 bytes long, one less than the header.
  for (const auto& data :
       {eightBit, truncated, oddHeight, compressed, huge, std::vector<std::uint8_t>(39, 40)}) {
    EXPECT_FALSE(decodeIcoBitmap(data));
  }
}

TEST(ScaleNearest, PicksSourcePixelsByPosition) {
  // 2 x 1: a red and a blue pixel, doubled to 4 x 2.
  const std::vector<std::uint8_t> source = {0, 0, 255, 255, 255, 0, 0, 255};
  // Target x 0 and 1 come from source x 0, and 2 and 3 from source x 1. Both target rows repeat
  // the only source row, so byte (4 + 3) * 4 is the blue of the last pixel.
  const std::vector<std::uint8_t> scaled = scaleNearest(source, 2, 1, 4, 2);
  ASSERT_EQ(scaled.size(), 4u * 2 * 4);
  EXPECT_EQ(scaled[1 * 4 + 2], 255);  // x 1 still red
  EXPECT_EQ(scaled[2 * 4 + 0], 255);  // x 2 blue
  EXPECT_EQ(scaled[(4 + 3) * 4 + 0], 255);
}

}  // namespace
}  // namespace mirzu::platform
