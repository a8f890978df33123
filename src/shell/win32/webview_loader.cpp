/*
 * Takes the folder of the running executable, loads the loader library from there by its full path
 * and returns its environment entry as a typed function pointer. A failed load and a lacking entry
 * both end as RuntimeMissing, with the path in the message.
 */
#include "shell/win32/webview_loader.hpp"

#include <string>

#include "platform/wide_text_windows.hpp"
#include "shell/win32/hresult_text.hpp"

namespace mirzu::shell::win32 {
namespace {

// The folder of the running executable, with its trailing separator.
std::wstring executableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A path that does not fit is cut and its length returned as the full buffer size, so only a
    // smaller value proves it whole; otherwise the buffer doubles, 260 to 520 and on.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

std::expected<api::CreateEnvironmentWithOptions, Failure> findWebViewLoader() {
  const std::wstring path = executableFolder() + api::kLoaderLibrary;
  // No FreeLibrary follows on success, which keeps the returned pointer valid.
  HMODULE loader = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!loader) {
    return failed(FailureCode::RuntimeMissing,
                  "the web view loader " + platform::toUtf8(path) + " could not be loaded: " +
                      describeHresult(HRESULT_FROM_WIN32(GetLastError())));
  }
  // Cast through void*: GetProcAddress's type is no function type of ours (-Wcast-function-type).
  void* entry = reinterpret_cast<void*>(GetProcAddress(loader, api::kCreateEnvironmentEntry));
  if (!entry) {
    return failed(FailureCode::RuntimeMissing, "the web view loader " + platform::toUtf8(path) +
                                                   " has no " + api::kCreateEnvironmentEntry);
  }
  return reinterpret_cast<api::CreateEnvironmentWithOptions>(entry);
}

}  // namespace mirzu::shell::win32
