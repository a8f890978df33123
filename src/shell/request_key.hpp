#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mirzu::shell {

// Four big-endian 32-bit words, each as five Z85 characters (RFC 32 alphabet): 20 characters.
std::string z85EncodeKey(const std::array<std::uint8_t, 16>& bytes);

// 16 bytes from the system's cryptographic random source, written as above.
std::string makeRequestKey();

}  // namespace mirzu::shell
