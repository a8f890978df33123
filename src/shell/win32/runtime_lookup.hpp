#pragma once

#include <windows.h>

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/failure.hpp"
#include "shell/win32/com/webview_api.hpp"

namespace mirzu::shell::win32 {

// Where the system web view runtime's installer records an installation.
enum class InstallScope { Machine, User };

// The runtime's release channels, in the order they are tried.
enum class RuntimeChannel { Stable, Beta, Dev, Canary };
inline constexpr std::array<RuntimeChannel, 4> kRuntimeChannels = {
    RuntimeChannel::Stable, RuntimeChannel::Beta, RuntimeChannel::Dev, RuntimeChannel::Canary};

// What start-up reads of the registry, in the 32-bit view: the installer's version value ("pv")
// of the documented detection key, and a channel's runtime folder ("EBWebView"). Nothing when the
// key or the value is absent.
class RuntimeRegistry {
 public:
  virtual ~RuntimeRegistry() = default;
  virtual std::optional<std::wstring> installedVersion(InstallScope scope) const = 0;
  virtual std::optional<std::wstring> runtimeFolder(InstallScope scope,
                                                    RuntimeChannel channel) const = 0;
};

// One recorded runtime: its version folder, the version that folder names, and where it was found.
struct RuntimeRecord {
  std::wstring folder;
  std::wstring version;
  InstallScope scope;
  RuntimeChannel channel;
};

// A runtime found and its client library loaded, kept for the life of the process (the objects
// the library makes come from it).
struct WebViewRuntime {
  RuntimeRecord record;
  api::CreateWebViewEnvironment create = nullptr;

  // Starts the environment on `userDataFolder` with our options; `done` gets the result on the
  // calling thread's message loop.
  HRESULT createEnvironment(
      LPCWSTR userDataFolder,
      api::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;
};

// Why no runtime can be used. Only NotInstalled is the missing-runtime dialog's case; every other
// code is a runtime that is recorded but unusable.
enum class RuntimeFailureCode {
  NotInstalled,       // no channel records a folder and the detection entry holds no version
  FolderUnrecorded,   // the detection entry holds a version, but no channel records its folder
  NoVersion,          // a recorded folder whose last component is no version
  TooOld,             // older than the oldest runtime our declarations were checked against
  FolderMissing,      // the recorded folder is not there
  LibraryMissing,     // the client library is not in the folder
  LibraryUnloadable,  // the client library is there but does not load
  EntryMissing,       // the client library lacks the environment's entry point
};

struct RuntimeFailure {
  RuntimeFailureCode code;
  std::string reason;
};

// What start-up found: a usable runtime, or why none is.
using RuntimeLookup = std::expected<WebViewRuntime, RuntimeFailure>;

// Opens a recorded runtime's client library and finds its entry point; a failure says what failed.
using RuntimeOpener = std::function<std::expected<api::CreateWebViewEnvironment, RuntimeFailure>(
    const RuntimeRecord&)>;

// The shell's failure for one of the lookup's.
Failure asShellFailure(const RuntimeFailure& failure);

// A recorded version counts only when it is four dot-separated numbers and not 0.0.0.0: an
// uninstall leaves the key behind with an empty or zero version.
bool isInstalledVersion(std::wstring_view version);

// The version that a runtime folder names (its last component), when that is a version.
std::optional<std::wstring> versionOfFolder(std::wstring_view folder);

// Whether version `a` is older than `b`; both four dot-separated numbers.
bool isOlderVersion(std::wstring_view a, std::wstring_view b);

// Every channel in order, each per machine first and then per user: the first recorded runtime
// that is recent enough and opens is the one. When none does, the first one's failure is the
// answer; when nothing is recorded in any channel, a version in the documented detection entry
// still means a runtime that cannot be used.
RuntimeLookup lookUpRuntime(const RuntimeRegistry& registry, const RuntimeOpener& open);

// The same over this system's registry, loading the client library by its full path only.
RuntimeLookup lookUpRuntime();

// "stable, per machine": for reports.
std::string describe(RuntimeChannel channel, InstallScope scope);

}  // namespace mirzu::shell::win32
