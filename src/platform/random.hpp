#pragma once

#include <cstdint>
#include <span>

namespace mirzu::platform {

// Fills `out` from the system's cryptographic random source. A failure is a fault (fail-fast).
void fillSystemRandom(std::span<std::uint8_t> out);

}  // namespace mirzu::platform
