#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mirzu::assets {

// Decodes one whole Brotli stream into a new buffer, first sized to the larger of the stored
// length and `sizeHint`, grown as needed. A damaged or truncated stream, or one followed by stray
// bytes, gives nothing.
std::optional<std::vector<std::uint8_t>> decodeStored(std::span<const std::uint8_t> stored,
                                                      std::size_t sizeHint = 0);

}  // namespace mirzu::assets
