#include <brotli/encode.h>

#include "assets/packer/pack.hpp"

namespace mirzu::assets::packer {

// Its own file: the test fixtures compress with it on every platform, without the rest of the
// packer (which hashes with OpenSSL, a build-host library).
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> stored(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  std::size_t storedSize = stored.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             bytes.data(), &storedSize, stored.data())) {
    throw PackError("Brotli compression failed");
  }
  stored.resize(storedSize);
  return stored;
}

}  // namespace mirzu::assets::packer
