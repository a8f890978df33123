#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/outcome.hpp"
#include "shell/win32/com/webview_api.hpp"

namespace mirzu::shell::win32 {

// Where the system web view runtime's installer records an installation.
enum class InstallScope { Machine, User };

struct InstalledRuntime {
  std::wstring version;  // "a.b.c.d"
  InstallScope scope;
};

// Reads the installer's version value ("pv") for one scope; nothing when the key or value is
// absent.
using RuntimeVersionReader = std::function<std::optional<std::wstring>(InstallScope)>;

// A recorded version counts only when it is four dot-separated numbers and not 0.0.0.0: an
// uninstall leaves the key behind with an empty or zero version.
bool isInstalledVersion(std::wstring_view version);

// The per-machine installation first, then the per-user one.
std::optional<InstalledRuntime> findInstalledRuntime(const RuntimeVersionReader& read);

// The same over this system's registry.
std::optional<InstalledRuntime> findInstalledRuntime();

// The runtime loader's entry point, from the loader library that ships beside the executable
// (the way the runtime documents for applications that carry the loader). Nothing else is
// searched: a library of that name elsewhere on the path cannot stand in. The library stays loaded
// for the life of the process, since the objects it makes come from it.
Outcome<api::CreateEnvironmentWithOptions> findWebViewLoader();

}  // namespace mirzu::shell::win32
