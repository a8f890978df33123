#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace mirzu::shell::win32
