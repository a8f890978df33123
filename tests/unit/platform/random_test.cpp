#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace mirzu::platform {
namespace {

TEST(FillSystemRandom, FillsTheWholeBufferWithFreshBytes) {
  // Larger than one getrandom call returns at once, so the loop has to come round again.
  std::vector<std::uint8_t> first(32 * 1024 * 1024 + 7, 0);
  fillSystemRandom(first);
  std::vector<std::uint8_t> a(32, 0), b(32, 0);
  fillSystemRandom(a);
  fillSystemRandom(b);
  EXPECT_NE(a, b);
  // A zero left at the end would mean the tail was never written; 4 KiB of zeros is impossible.
  EXPECT_FALSE(std::all_of(first.end() - 4096, first.end(), [](std::uint8_t b) { return b == 0; }));
  std::vector<std::uint8_t> none;
  fillSystemRandom(none);
}

}  // namespace
}  // namespace mirzu::platform
