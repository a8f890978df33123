#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

// The system web view serves application content from a reserved host under plain http (the
// window does not ask for the https form). Page requests keep the custom scheme that the
// configured policy's connect-src names ("ipc: ipc://localhost"), registered with the web view.
extern const std::string_view kAssetScheme = "http";
extern const std::string_view kAssetOrigin = "http://mirzu.localhost";
extern const std::string_view kIpcScheme = "ipc";
extern const std::string_view kIpcOrigin = "ipc://localhost";

}  // namespace mirzu::shell
