#include "shell/win32/runtime_lookup.hpp"

#include <windows.h>

#include <string>

#include "platform/wide_text_windows.hpp"
#include "shell/win32/com/hresult_text.hpp"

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
  wchar_t text[64];
  DWORD bytes = sizeof text;
  if (RegGetValueW(root, kClientKey, kVersionValue, RRF_RT_REG_SZ | view, nullptr, text, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(text);
}

// The folder of the running executable, with its trailing separator.
std::wstring executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

bool isInstalledVersion(std::wstring_view version) {
  int parts = 0;
  bool digitSeen = false;
  bool nonZero = false;
  for (const wchar_t c : version) {
    if (c == L'.') {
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

Outcome<api::CreateEnvironmentWithOptions> findWebViewLoader() {
  const std::wstring path = executableFolder() + api::kLoaderLibrary;
  HMODULE loader = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!loader) {
    return Failure{"the web view loader " + platform::toUtf8(path) +
                   " could not be loaded: " + describeHresult(HRESULT_FROM_WIN32(GetLastError()))};
  }
  // Cast through void*: GetProcAddress's type is no function type of ours (-Wcast-function-type).
  void* entry = reinterpret_cast<void*>(GetProcAddress(loader, api::kCreateEnvironmentEntry));
  if (!entry) {
    return Failure{"the web view loader " + platform::toUtf8(path) + " has no " +
                   api::kCreateEnvironmentEntry};
  }
  return reinterpret_cast<api::CreateEnvironmentWithOptions>(entry);
}

}  // namespace mirzu::shell::win32
