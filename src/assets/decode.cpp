#include "assets/decode.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace mirzu::assets {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

// A hint beyond this is not believed up front; the buffer still grows to whatever the stream holds.
constexpr std::size_t kLargestHint = std::size_t{256} << 20;

std::optional<std::vector<std::uint8_t>> decodeStored(std::span<const std::uint8_t> stored,
                                                      std::size_t sizeHint) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // Reserved, not resized: the bytes are appended straight from the decoder's own window, so the
  // buffer is written once and never zero-filled first.
  std::vector<std::uint8_t> out;
  out.reserve(std::max(stored.size(), sizeHint > kLargestHint ? 0 : sizeHint));
  std::size_t availableIn = stored.size();
  const std::uint8_t* nextIn = stored.data();
  std::size_t availableOut = 0;
  for (;;) {
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &availableIn, &nextIn, &availableOut, nullptr, nullptr);
    for (;;) {
      std::size_t taken = 0;  // 0: as much as there is
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &taken);
      if (taken == 0) break;
      out.insert(out.end(), chunk, chunk + taken);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (availableIn != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace mirzu::assets
