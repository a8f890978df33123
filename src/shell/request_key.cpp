/*
 * Makes a request key by drawing 16 random bytes and writing them as 20 printable characters.
 */
#include "shell/request_key.hpp"

#include <string_view>

#include "platform/random.hpp"

namespace mirzu::shell {

namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kZ85Alphabet.size() == 85);

}  // namespace

std::string z85EncodeKey(const std::array<std::uint8_t, 16>& bytes) {
  std::string key(20, '\0');
  for (std::size_t word = 0; word < 4; ++word) {
    std::uint32_t value = 0;
    // The first byte ends up highest: 1, 2, 3, 4 give 0x01020304.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | bytes[word * 4 + i];
    // Most significant digit first.
    for (std::size_t digit = 5; digit-- > 0;) {
      // Filled from the right: a value of 86 gives "00011". Five digits suffice, as 85^5 exceeds
      // 2^32.
      key[word * 5 + digit] = kZ85Alphabet[value % 85];
      value /= 85;
    }
  }
  return key;
}

std::string makeRequestKey() {
  std::array<std::uint8_t, 16> bytes{};
  platform::fillSystemRandom(bytes);
  return z85EncodeKey(bytes);
}

}  // namespace mirzu::shell
