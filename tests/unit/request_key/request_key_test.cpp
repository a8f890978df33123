#include "shell/request_key.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace mirzu::shell {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85EncodeKey, EncodesKnownWords) {
  struct Case {
    std::array<std::uint8_t, 16> bytes;
    std::string_view key;
  };
  const Case cases[] = {
      // The published test vector, twice over.
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B, 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7,
        0x5B},
       "HelloWorldHelloWorld"},
      {{}, "00000000000000000000"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF},
       "%nSc0%nSc0%nSc0%nSc0"},
      // Big-endian words: only the last byte of each word set gives the digit "1" at the end.
      {{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, "00001000010000100001"},
      // 85 = "10" in base 85: the digit order is most significant first.
      {{0, 0, 0, 85, 0, 0, 0, 84, 0, 0, 0, 0, 0, 0, 0, 0}, "000100000#0000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(z85EncodeKey(c.bytes), c.key);
}

TEST(MakeRequestKey, IsTwentyAlphabetCharactersAndNewEachTime) {
  std::set<std::string> keys;
  for (int i = 0; i < 64; ++i) {
    const std::string key = makeRequestKey();
    ASSERT_EQ(key.size(), 20u);
    for (char c : key) EXPECT_NE(kZ85Alphabet.find(c), std::string_view::npos) << key;
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 64u);
}

}  // namespace
}  // namespace mirzu::shell
