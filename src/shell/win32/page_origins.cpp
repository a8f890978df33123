#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

// The system web view serves application content from a reserved host under plain http (the
// window does not ask for the https form); page requests go to a second such host.
extern const std::string_view kAssetScheme = "http";
extern const std::string_view kAssetOrigin = "http://mirzu.localhost";
extern const std::string_view kIpcScheme = "ipc";
extern const std::string_view kIpcOrigin = "http://ipc.localhost";
// What the bridge reaches here, and nothing else: the IPC host alone. Its scheme ("http:") would
// open every plain-http address, and "ipc:" means nothing to this web view.
extern const std::string_view kIpcConnectSources = "http://ipc.localhost";

}  // namespace mirzu::shell
