// The Windows web view hands the host every request on its two origins by address, the method and
// the address written by whatever the page did. Input: NUL-separated method and address.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_input.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/wire.hpp"

namespace {

using mirzu::fuzz::expect;
using mirzu::fuzz::nextField;
using namespace mirzu::shell;

constexpr std::string_view kWindowsAssetOrigin = "http://mirzu.localhost";
constexpr std::string_view kWindowsIpcOrigin = "http://ipc.localhost";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields = mirzu::fuzz::textOf(data, size);
  std::string_view method, address;
  if (!nextField(fields, method)) return 0;
  if (!nextField(fields, address)) address = {};

  const InterceptedRoute route =
      routeIntercepted(method, address, kWindowsAssetOrigin, kWindowsIpcOrigin);
  const bool onAssets = isOnOrigin(address, kWindowsAssetOrigin);
  const bool onIpc = isOnOrigin(address, kWindowsIpcOrigin);
  switch (route.kind) {
    case InterceptedRoute::Kind::Asset:
      expect(onAssets);
      break;
    case InterceptedRoute::Kind::PageRequest: {
      // Only the bridge's POST to an address that names a command is a page request, and the
      // command is the one the address names.
      expect(onIpc && !onAssets && method == "POST" && !route.command.empty());
      const auto command = commandFromIpcUrl(address);
      expect(command.has_value() && *command == route.command);
      break;
    }
    case InterceptedRoute::Kind::Preflight:
      expect(onIpc && !onAssets && method == "OPTIONS");
      break;
    case InterceptedRoute::Kind::NotServed:
      expect(onIpc && !onAssets && method != "OPTIONS");
      break;
    case InterceptedRoute::Kind::Elsewhere:
      expect(!onAssets && !onIpc);
      break;
  }
  if (route.kind != InterceptedRoute::Kind::PageRequest) expect(route.command.empty());
  return 0;
}
