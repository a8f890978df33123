#include "assets/decode.hpp"

#include <brotli/decode.h>

#include <memory>

namespace mirzu::assets {
namespace {

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeStored(std::span<const std::uint8_t> stored) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  // Start at the stored length: already-compressed files (the fonts) fit at once, text grows a
  // few times.
  std::vector<std::uint8_t> out(stored.size() < 64 ? 64 : stored.size());
  std::size_t availableIn = stored.size();
  const std::uint8_t* nextIn = stored.data();
  std::size_t written = 0;
  for (;;) {
    std::size_t availableOut = out.size() - written;
    std::uint8_t* nextOut = out.data() + written;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    written = static_cast<std::size_t>(nextOut - out.data());
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (availableIn != 0) return std::nullopt;
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        out.resize(out.size() * 2);
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the stream ends early
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace mirzu::assets
