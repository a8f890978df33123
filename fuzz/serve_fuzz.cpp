// Any request address against the embedded table: never a crash, always a complete answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "assets/resolve.hpp"
#include "assets/serve.hpp"

namespace {

constexpr std::string_view kOrigin = "mirzu://localhost";
constexpr std::string_view kPolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::assets;
  static const AssetService service = embeddedAssets();
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As given, and as a path below the origin.
  for (const std::string& url :
       {std::string(input), std::string(kOrigin) + "/" + std::string(input)}) {
    const ResolvedAsset resolved = resolveAsset(service.table, kOrigin, url);
    // The document is always there, so every address resolves to something.
    check(resolved.found());
    check(assetKeyOf(resolved.requestedPath).front() == '/');
    const HttpResponse response = serveAsset(service, {kOrigin, kPolicy}, url);
    check(response.status == 200);
    check(response.headers.size() >= 2);
    check(response.headers[0].first == "Access-Control-Allow-Origin");
    check(response.headers[1].first == "Content-Type");
    check(response.body == resolved.bytes || resolved.key.ends_with(".html"));
  }
  return 0;
}
