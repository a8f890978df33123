/*
 * Finds an installed web view runtime by the version its installer left in the registry. The
 * search takes the registry reader as a parameter, so its order and its version check work without
 * a real registry; the overload without arguments plugs in readRegistryVersion.
 */
#include "shell/win32/runtime_detection.hpp"

#include <windows.h>

namespace mirzu::shell::win32 {

namespace {

// The runtime's client key, as its distribution documentation gives it for detection. Per
// machine it sits in the 32-bit view of HKLM (WOW6432Node on 64-bit Windows).
constexpr const wchar_t* kClientKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kVersionValue = L"pv";

std::optional<std::wstring> readRegistryVersion(InstallScope scope) {
  const HKEY root = scope == InstallScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const DWORD view = scope == InstallScope::Machine ? RRF_SUBKEY_WOW6432KEY : 0;
  // A value that does not fit in 64 characters with its terminator makes RegGetValueW fail and so
  // counts as absent.
  wchar_t text[64];
  DWORD bytes = sizeof text;
  if (RegGetValueW(root, kClientKey, kVersionValue, RRF_RT_REG_SZ | view, nullptr, text, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(text);
}

}  // namespace

bool isInstalledVersion(std::wstring_view version) {
  int parts = 0;
  bool digitSeen = false;
  bool nonZero = false;
  for (const wchar_t c : version) {
    if (c == L'.') {
      // A dot must follow a digit, which rejects ".1.2.3" and "1..2.3".
      if (!digitSeen) return false;
      ++parts;
      digitSeen = false;
    } else if (c >= L'0' && c <= L'9') {
      digitSeen = true;
      nonZero = nonZero || c != L'0';
    } else {
      return false;
    }
  }
  return digitSeen && parts == 3 && nonZero;
}

std::optional<InstalledRuntime> findInstalledRuntime(const RuntimeVersionReader& read) {
  for (const InstallScope scope : {InstallScope::Machine, InstallScope::User}) {
    if (auto version = read(scope); version && isInstalledVersion(*version)) {
      return InstalledRuntime{std::move(*version), scope};
    }
  }
  return std::nullopt;
}

std::optional<InstalledRuntime> findInstalledRuntime() {
  return findInstalledRuntime(readRegistryVersion);
}

}  // namespace mirzu::shell::win32
