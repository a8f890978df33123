#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace mirzu::assets {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::span<const std::uint8_t> bytes);

// The bytes read as UTF-8, each maximal ill-formed subsequence replaced by U+FFFD.
std::string repairUtf8(std::span<const std::uint8_t> bytes);

}  // namespace mirzu::assets
