#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mirzu::assets::packer {

// The policy hash source of some bytes: "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string hashSource(std::span<const std::uint8_t> bytes);
std::string hashSource(std::string_view text);

}  // namespace mirzu::assets::packer
