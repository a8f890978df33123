#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

// WebKitGTK serves both from custom URI schemes of the web context.
extern const std::string_view kAssetScheme = "mirzu";
extern const std::string_view kAssetOrigin = "mirzu://localhost";
extern const std::string_view kIpcScheme = "ipc";
extern const std::string_view kIpcOrigin = "ipc://localhost";
// What the bridge reaches here, and nothing else: the IPC scheme and its origin.
extern const std::string_view kIpcConnectSources = "ipc: ipc://localhost";

}  // namespace mirzu::shell
