// serveAsset beside a bare one-shot Brotli decode of the same stored stream and a plain copy of
// the file: the rows give the service's overhead and the decoding's cost as ratios. Assets are
// picked by kind so the bench follows the front end.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets/decode.hpp"
#include "assets/serve.hpp"

namespace {

using mirzu::assets::Asset;
using mirzu::assets::AssetService;

constexpr std::string_view kOrigin = "mirzu://localhost";
constexpr std::string_view kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data:; connect-src ipc: ipc://localhost";

const Asset* firstWithSuffix(const AssetService& service, std::string_view suffix) {
  for (const Asset& asset : service.table.entries) {
    if (asset.key.ends_with(suffix)) return &asset;
  }
  return nullptr;
}

// The asset's file as the table's stored stream decodes to.
std::vector<std::uint8_t> decodedFile(const Asset* asset) {
  auto decoded = mirzu::assets::decodeStored(asset->stored);
  if (!decoded)
    throw std::runtime_error("the stored stream of " + std::string(asset->key) +
                             " does not decode");
  return std::move(*decoded);
}

void serve(benchmark::State& state, const Asset* asset) {
  const AssetService service = mirzu::assets::embeddedAssets();
  const std::string url = std::string(kOrigin) + std::string(asset->key);
  for (auto _ : state) {
    auto response = mirzu::assets::serveAsset(service, {kOrigin, kPolicy}, url);
    benchmark::DoNotOptimize(response.body.data());
  }
}

// The lower bound: a one-shot decode into a buffer of exactly the right size, allocated once.
void bareDecode(benchmark::State& state, const Asset* asset) {
  const std::size_t size = decodedFile(asset).size();
  std::vector<std::uint8_t> out(size);
  for (auto _ : state) {
    std::size_t outSize = out.size();
    const auto result =
        BrotliDecoderDecompress(asset->stored.size(), asset->stored.data(), &outSize, out.data());
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(out.data());
  }
}

// The same decode into a buffer allocated for each call, as every request's body must be: the
// difference to bareDecode is the first touch of fresh memory.
void bareDecodeFreshBuffer(benchmark::State& state, const Asset* asset) {
  const std::size_t size = decodedFile(asset).size();
  for (auto _ : state) {
    std::vector<std::uint8_t> out(size);
    std::size_t outSize = out.size();
    const auto result =
        BrotliDecoderDecompress(asset->stored.size(), asset->stored.data(), &outSize, out.data());
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(out.data());
  }
}

// Copy speed: the file's bytes copied into a fresh buffer, what an uncompressed meta-block's
// decoding should come down to.
void copyFreshBuffer(benchmark::State& state, const Asset* asset) {
  const std::vector<std::uint8_t> decoded = decodedFile(asset);
  for (auto _ : state) {
    std::vector<std::uint8_t> out(decoded.begin(), decoded.end());
    benchmark::DoNotOptimize(out.data());
  }
}

void registerPair(std::string_view kind, const Asset* asset) {
  if (asset == nullptr) return;
  const std::string name = std::string(kind) + " " + std::string(asset->key);
  benchmark::RegisterBenchmark(("serveAsset/" + name).c_str(), serve, asset)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("bareDecode/" + name).c_str(), bareDecode, asset)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("bareDecodeFreshBuffer/" + name).c_str(), bareDecodeFreshBuffer,
                               asset)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(("copyFreshBuffer/" + name).c_str(), copyFreshBuffer, asset)
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  const AssetService service = mirzu::assets::embeddedAssets();
  registerPair("document", service.table.find("/index.html"));
  registerPair("bundle", firstWithSuffix(service, ".js"));
  registerPair("stylesheet", firstWithSuffix(service, ".css"));
  registerPair("font", firstWithSuffix(service, ".woff2"));
  // Every font, for the per-font ratio.
  if (argc > 1 && std::string_view(argv[argc - 1]) == "--all-fonts") {
    --argc;
    for (const Asset& asset : service.table.entries) {
      if (asset.key.ends_with(".woff2") && &asset != firstWithSuffix(service, ".woff2")) {
        registerPair("font", &asset);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
