/*
 * Finds a web view runtime this program can use and loads its client library. lookUpRuntime goes
 * through the recorded folders by channel and scope, reads the version from the folder's name, and
 * passes each candidate that is new enough to the opener; the first one that opens wins. If none
 * does, the first failure met is reported, and the installer's version value is consulted only
 * when no folder was recorded at all. Registry and opener are parameters, so the search holds no
 * system calls of its own; the overload without arguments supplies the real ones. The resulting
 * WebViewRuntime then creates the environment through the entry point found.
 */
#include "shell/win32/runtime_lookup.hpp"

#include <cwchar>
#include <string>

#include "platform/wide_text_windows.hpp"
#include "shell/win32/com/environment_options.hpp"
#include "shell/win32/com/hresult_text.hpp"

namespace mirzu::shell::win32 {

namespace {

// The runtime's client key, as its distribution documentation gives it for detection.
constexpr const wchar_t* kClientKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr const wchar_t* kVersionValue = L"pv";
// Where each channel's installation records its folder.
constexpr const wchar_t* kClientStateKey = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
constexpr const wchar_t* kFolderValue = L"EBWebView";

// The text is appended to kClientStateKey to name the channel's registry key, so the braces belong
// to it.
const wchar_t* channelId(RuntimeChannel channel) {
  switch (channel) {
    case RuntimeChannel::Stable:
      return L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    case RuntimeChannel::Beta:
      return L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
    case RuntimeChannel::Dev:
      return L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}";
    case RuntimeChannel::Canary:
      return L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
  }
  return L"";
}

// A text value in the registry's 32-bit view (the runtime's updater is a 32-bit program; per
// user the view changes nothing).
std::optional<std::wstring> readText(InstallScope scope, const std::wstring& key,
                                     const wchar_t* value) {
  const HKEY root = scope == InstallScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &opened) !=
      ERROR_SUCCESS)
    return std::nullopt;
  std::wstring text(MAX_PATH, L'\0');
  std::optional<std::wstring> out;
  // The value can grow between two reads, so a buffer that is too small is enlarged and the read
  // repeated, four times at most. With 600 bytes reported, the next buffer has 301 characters.
  for (int attempt = 0; attempt < 4 && !out; ++attempt) {
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LSTATUS read =
        RegGetValueW(opened, nullptr, value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
    if (read == ERROR_MORE_DATA) {
      text.resize(bytes / sizeof(wchar_t) + 1);
      continue;
    }
    if (read != ERROR_SUCCESS) break;
    // The byte count includes the terminator: "1.2" comes back as 8 bytes, or 4 characters, and is
    // cut to 3. The length is also bounded by that count.
    text.resize(wcsnlen(text.c_str(), bytes / sizeof(wchar_t)));
    out = std::move(text);
  }
  // Reached on success, on a read error and after the last attempt, so the key is closed on every
  // path that opened it.
  RegCloseKey(opened);
  return out;
}

class SystemRegistry final : public RuntimeRegistry {
 public:
  // The client key holds the same id that channelId gives for Stable, so this speaks for the
  // stable channel alone.
  std::optional<std::wstring> installedVersion(InstallScope scope) const override {
    return readText(scope, kClientKey, kVersionValue);
  }
  std::optional<std::wstring> runtimeFolder(InstallScope scope,
                                            RuntimeChannel channel) const override {
    return readText(scope, std::wstring(kClientStateKey) + channelId(channel), kFolderValue);
  }
};

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included; without the first test
  // a missing path would count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Loads the client library by its full path: the folder is the recorded one, never the search
// path. Its own dependencies are looked for beside it.
std::expected<api::CreateWebViewEnvironment, RuntimeFailure> openClientLibrary(
    const RuntimeRecord& record) {
  const std::string where = " (" + describe(record.channel, record.scope) + ")";
  const auto fail = [](RuntimeFailureCode code, std::string reason) {
    return std::unexpected(RuntimeFailure{code, std::move(reason)});
  };
  // Folder, file, loading and entry point are checked in turn so that the failure names the first
  // step that did not hold.
  if (!isFolder(record.folder))
    return fail(
        RuntimeFailureCode::FolderMissing,
        "the web view runtime folder " + platform::toUtf8(record.folder) + " is missing" + where);
  const std::wstring path = record.folder + L"\\" + api::kClientLibrary;
  const std::string shown = platform::toUtf8(path);
  if (!isFile(path))
    return fail(RuntimeFailureCode::LibraryMissing,
                "the web view runtime library " + shown + " is missing" + where);
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) {
    return fail(RuntimeFailureCode::LibraryUnloadable,
                "the web view runtime library " + shown +
                    " could not be loaded: " + describeHresult(HRESULT_FROM_WIN32(GetLastError())));
  }
  // Cast through void*: GetProcAddress's type is no function type of ours (-Wcast-function-type).
  void* entry = reinterpret_cast<void*>(GetProcAddress(library, api::kCreateEnvironmentEntry));
  if (!entry) {
    // Nothing will point into the library on this path, so it is released; on success the returned
    // function lies inside it.
    FreeLibrary(library);
    return fail(RuntimeFailureCode::EntryMissing, "the web view runtime library " + shown +
                                                      " has no " + api::kCreateEnvironmentEntry);
  }
  // Stays loaded for the life of the process.
  return reinterpret_cast<api::CreateWebViewEnvironment>(entry);
}

// The four numbers of "a.b.c.d"; nothing for any other text.
std::optional<std::array<unsigned long, 4>> versionParts(std::wstring_view version) {
  std::array<unsigned long, 4> parts{};
  std::size_t part = 0;
  bool digitSeen = false;
  for (const wchar_t c : version) {
    if (c == L'.') {
      // The fourth dot brings part to 4 and is rejected here, which also keeps the index below
      // within the array.
      if (!digitSeen || ++part == parts.size()) return std::nullopt;
      digitSeen = false;
    } else if (c >= L'0' && c <= L'9') {
      // Checked before the next digit is added, so a part reaches at most 9999999 and cannot
      // overflow a 32-bit unsigned long.
      if (parts[part] > 999999) return std::nullopt;
      parts[part] = parts[part] * 10 + static_cast<unsigned long>(c - L'0');
      digitSeen = true;
    } else {
      return std::nullopt;
    }
  }
  // Rejects a missing last number and too few parts: "1.2.3" stops at part 2. "120.0.2210.91"
  // passes as {120, 0, 2210, 91}.
  if (!digitSeen || part != parts.size() - 1) return std::nullopt;
  return parts;
}

}  // namespace

bool isInstalledVersion(std::wstring_view version) {
  const auto parts = versionParts(version);
  return parts && (*parts != std::array<unsigned long, 4>{});
}

// Takes the last path component as the version: "C:\Runtime\120.0.2210.91\" gives "120.0.2210.91".
// A path without a separator, or one whose last component is no version, gives nothing.
std::optional<std::wstring> versionOfFolder(std::wstring_view folder) {
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
    folder.remove_suffix(1);
  const std::size_t separator = folder.find_last_of(L"\\/");
  if (separator == std::wstring_view::npos) return std::nullopt;
  const std::wstring_view last = folder.substr(separator + 1);
  if (!isInstalledVersion(last)) return std::nullopt;
  return std::wstring(last);
}

bool isOlderVersion(std::wstring_view a, std::wstring_view b) {
  const auto first = versionParts(a);
  const auto second = versionParts(b);
  return first && second && *first < *second;
}

std::string describe(RuntimeChannel channel, InstallScope scope) {
  const char* name = "stable";
  switch (channel) {
    case RuntimeChannel::Stable:
      break;
    case RuntimeChannel::Beta:
      name = "beta";
      break;
    case RuntimeChannel::Dev:
      name = "dev";
      break;
    case RuntimeChannel::Canary:
      name = "canary";
      break;
  }
  return std::string(name) + (scope == InstallScope::Machine ? ", per machine" : ", per user");
}

// Scopes vary inside channels: both scopes of one channel are tried before the next channel in
// kRuntimeChannels, and per machine comes before per user.
RuntimeLookup lookUpRuntime(const RuntimeRegistry& registry, const RuntimeOpener& open) {
  std::optional<RuntimeFailure> first;
  for (const RuntimeChannel channel : kRuntimeChannels) {
    for (const InstallScope scope : {InstallScope::Machine, InstallScope::User}) {
      auto folder = registry.runtimeFolder(scope, channel);
      // An absent or empty record is passed over without counting as a failure, so it cannot hide
      // a later, more telling one.
      if (!folder || folder->empty()) continue;
      RuntimeFailure failure;
      const auto version = versionOfFolder(*folder);
      if (!version) {
        failure = {RuntimeFailureCode::NoVersion,
                   "the web view runtime folder " + platform::toUtf8(*folder) + " (" +
                       describe(channel, scope) + ") names no version"};
      } else if (isOlderVersion(*version, api::kDeclaredRuntimeVersion)) {
        failure = {RuntimeFailureCode::TooOld, "the web view runtime " +
                                                   platform::toUtf8(*version) + " (" +
                                                   describe(channel, scope) + ") is older than " +
                                                   platform::toUtf8(api::kDeclaredRuntimeVersion) +
                                                   ", the oldest this program works with"};
      } else {
        // The folder is moved into the record, but the version is a string of its own and stays
        // valid.
        RuntimeRecord record{std::move(*folder), *version, scope, channel};
        auto opened = open(record);
        if (opened.has_value()) return WebViewRuntime{std::move(record), opened.value()};
        failure = std::move(opened.error());
      }
      // Only the earliest failure is kept, the one for the most preferred candidate; the search
      // still goes on to the others.
      if (!first) first = std::move(failure);
    }
  }
  if (first) return std::unexpected(std::move(*first));
  // No folder was recorded anywhere if control gets here. A valid version value still tells an
  // installation without a folder record from no installation.
  for (const InstallScope scope : {InstallScope::Machine, InstallScope::User}) {
    if (auto version = registry.installedVersion(scope); version && isInstalledVersion(*version)) {
      return std::unexpected(RuntimeFailure{
          RuntimeFailureCode::FolderUnrecorded,
          "the web view runtime " + platform::toUtf8(*version) + " is recorded as installed " +
              (scope == InstallScope::Machine ? "per machine" : "per user") +
              ", but no channel records its folder"});
    }
  }
  return std::unexpected(
      RuntimeFailure{RuntimeFailureCode::NotInstalled, "no web view runtime is recorded"});
}

// Only NotInstalled becomes RuntimeMissing; a runtime that is recorded in some way but cannot be
// used becomes RuntimeUnusable, with the reason text kept.
Failure asShellFailure(const RuntimeFailure& failure) {
  return Failure{failure.code == RuntimeFailureCode::NotInstalled ? FailureCode::RuntimeMissing
                                                                  : FailureCode::RuntimeUnusable,
                 failure.reason};
}

RuntimeLookup lookUpRuntime() {
  return lookUpRuntime(SystemRegistry{}, openClientLibrary);
}

HRESULT WebViewRuntime::createEnvironment(
    LPCWSTR userDataFolder,
    api::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  // The local reference keeps the options alive for the length of the call. The environment itself
  // is delivered to `done`, not through the returned HRESULT.
  const auto options = makeEnvironmentOptions();
  return create(1, api::kInstalledRuntime, userDataFolder, options.get(), done);
}

}  // namespace mirzu::shell::win32
