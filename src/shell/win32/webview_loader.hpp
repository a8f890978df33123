#pragma once

#include "shell/failure.hpp"
#include "shell/win32/webview_api.hpp"

namespace mirzu::shell::win32 {

// The runtime loader's entry point, from the loader library that ships beside the executable
// (the way the runtime documents for applications that carry the loader). Nothing else is
// searched: a library of that name elsewhere on the path cannot stand in. The library stays loaded
// for the life of the process, since the objects it makes come from it.
std::expected<api::CreateEnvironmentWithOptions, Failure> findWebViewLoader();

}  // namespace mirzu::shell::win32
