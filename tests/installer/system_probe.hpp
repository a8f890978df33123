#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirzu::installer_test {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

// A known folder of the current user (FOLDERID_…); throws when the system has none.
std::filesystem::path knownFolder(const GUID& id);

// Runs a command line and waits until the process and every process it started have ended (an
// uninstaller hands over to a copy of itself). Returns the first process's exit code, or nothing
// when it could not start or did not end within `limit`.
std::optional<DWORD> runToTheEnd(const std::wstring& commandLine, milliseconds limit);

// A string value under HKEY_CURRENT_USER; nothing when the key or the value is missing.
std::optional<std::wstring> userRegistryText(const std::wstring& key, const std::wstring& name);
bool userRegistryKeyExists(const std::wstring& key);

struct ShortcutFacts {
  std::filesystem::path target;
  std::filesystem::path icon;
  int iconIndex = 0;
  std::wstring arguments;
  std::filesystem::path workingFolder;
};
// What a .lnk file points at, read through the shell's own link object.
std::optional<ShortcutFacts> readShortcut(const std::filesystem::path& link);

// Every file and folder below `root`, relative to it, leaving out the subtrees in `skip`.
std::set<std::filesystem::path> treeBelow(const std::filesystem::path& root,
                                          const std::vector<std::filesystem::path>& skip);

// A started program that is ended, if it still runs, when the object goes.
class StartedProgram {
 public:
  explicit StartedProgram(const std::filesystem::path& program);
  // Started from a shortcut as the shell starts it: its target, arguments and working folder.
  // (Wine's shell opens no shortcut through ShellExecuteEx.)
  struct FromShortcut {};
  StartedProgram(const std::filesystem::path& link, FromShortcut);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  DWORD id() const { return information_.dwProcessId; }
  // The exit code once it has ended within `limit`.
  std::optional<DWORD> waitExit(milliseconds limit);

 private:
  PROCESS_INFORMATION information_{};
};

// A visible top-level window of the process with this window class, waited for up to `limit`.
std::optional<HWND> waitForWindowOfClass(DWORD processId, const wchar_t* className,
                                         milliseconds limit);

// A visible top-level window of the process with exactly this title, waited for up to `limit`.
std::optional<HWND> waitForWindow(DWORD processId, const std::wstring& title, milliseconds limit);
// The texts of a window's descendants, and the one child that is a button with this text.
std::vector<std::wstring> childTexts(HWND window);
std::optional<HWND> childButton(HWND window, const std::wstring& text);

}  // namespace mirzu::installer_test
