#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

// The system web view serves application content from a reserved host under plain http (the
// window does not ask for the https form). Page requests go to a path of that same origin: a
// same-origin POST needs no CORS preflight (which the control may never finish) and keeps its
// body, which the control may drop from an intercepted cross-origin POST. No asset's path
// begins with a dot.
extern const std::string_view kAssetScheme = "http";
extern const std::string_view kAssetOrigin = "http://mirzu.localhost";
extern const std::string_view kIpcScheme = "ipc";
extern const std::string_view kIpcOrigin = "http://mirzu.localhost/.mirzu-ipc";
// What the bridge reaches here, and nothing else: the IPC path alone (a source ending in "/"
// admits that path and what lies below it). The scheme ("http:") would open every plain-http
// address, and "ipc:" means nothing to this web view.
extern const std::string_view kIpcConnectSources = "http://mirzu.localhost/.mirzu-ipc/";

}  // namespace mirzu::shell
