/*
 * Validates and repairs UTF-8 through one shared step: both public functions walk the bytes and
 * advance by the length that sequenceLength reports. Validation stops at the first ill-formed
 * sequence, while repair writes a replacement character and goes on behind it.
 */
#include "assets/utf8.hpp"

#include <cstddef>

namespace mirzu::assets {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence that starts at `at`, or 0 with `invalidLength` set to the
// length of the maximal ill-formed subpart to replace (always at least 1).
std::size_t sequenceLength(std::span<const std::uint8_t> bytes, std::size_t at,
                           std::size_t& invalidLength) {
  const std::uint8_t lead = bytes[at];
  invalidLength = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // A smaller second byte would be an overlong form of a code point below U+0800.
    if (lead == 0xE0) low = 0xA0;
    // From 0xA0 on, the result would be a surrogate.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    // Below 0x90 lies an overlong form of a code point under U+10000.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // A stray continuation byte or an impossible lead is replaced alone, as invalidLength is still
    // 1.
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (at + i >= bytes.size()) {
      invalidLength = i;
      return 0;
    }
    const std::uint8_t b = bytes[at + i];
    const bool ok = i == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) {
      // The offending byte is not counted, so it is read again as a possible start: E2 82 41 gives
      // 2 here, hence one replacement character followed by "A".
      invalidLength = i;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] < 0x80) {
      ++at;
      continue;
    }
    std::size_t invalid = 0;
    const std::size_t n = sequenceLength(bytes, at, invalid);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

std::string repairUtf8(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t invalid = 0;
    const std::size_t n = sequenceLength(bytes, at, invalid);
    if (n == 0) {
      out += kReplacement;
      at += invalid;
    } else {
      out.append(reinterpret_cast<const char*>(bytes.data() + at), n);
      at += n;
    }
  }
  return out;
}

}  // namespace mirzu::assets
