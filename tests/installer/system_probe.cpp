/*
 * Lets installer tests look at a Windows system from outside: folders, registry entries, shortcuts
 * and file trees, and the programs and windows an installer leaves behind. A program is either run
 * to its end together with its children, or held by a StartedProgram, whose process id the window
 * searches take to tell its windows from others. The shortcut constructor builds on readShortcut,
 * and the button and text lookups work on a window handle found earlier. Expected failures mostly
 * come back as an empty optional; knownFolder and the StartedProgram constructors throw instead.
 * Waits measure their limits on the steady clock or hand them to the system.
 */
#include "system_probe.hpp"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace mirzu::installer_test {

namespace {

// Win32 calls report failure as either null or INVALID_HANDLE_VALUE, so neither is passed to
// CloseHandle.
struct HandleClose {
  void operator()(HANDLE handle) const {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using OwnedHandle = std::unique_ptr<void, HandleClose>;

// Gives up one COM reference when the owning pointer goes; unique_ptr never calls it for null.
template <class Interface>
struct Released {
  void operator()(Interface* object) const { object->Release(); }
};

// The length must lie between 0 and 4294967294 ms: -1 would turn into 0xFFFFFFFF, which Windows
// takes as INFINITE, and longer lengths wrap round.
DWORD milliseconds32(milliseconds length) {
  return static_cast<DWORD>(length.count());
}

}  // namespace

std::filesystem::path knownFolder(const GUID& id) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  std::filesystem::path folder = SUCCEEDED(result) ? std::filesystem::path(path) : "";
  // The path has been copied by now, and the buffer has to be freed whether the call succeeded or
  // not; freeing null does nothing.
  CoTaskMemFree(path);
  if (folder.empty()) {
    char text[96];
    std::snprintf(text, sizeof text, "no known folder {%08lX-…}: 0x%08lX",
                  static_cast<unsigned long>(id.Data1), static_cast<unsigned long>(result));
    throw std::runtime_error(text);
  }
  return folder;
}

std::optional<DWORD> runToTheEnd(const std::wstring& commandLine, milliseconds limit) {
  // A job whose completion port reports when its last process has ended; the processes that the
  // first one starts belong to the job too.
  OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  OwnedHandle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
  if (!job || !port) return std::nullopt;
  // The first member is the completion key that comes back with each message, the second the port.
  // One job reports to this port, so the key is not looked at later.
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job.get(), port.get()};
  if (!SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &association,
                               sizeof association))
    return std::nullopt;

  // CreateProcessW may write into the command line it is given, so it gets a copy of its own.
  std::wstring mutableLine = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION information{};
  // Suspended, so that the process cannot start a child before it is in the job; such a child
  // would not be counted and the wait could end too early.
  if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &information))
    return std::nullopt;
  OwnedHandle process(information.hProcess);
  OwnedHandle thread(information.hThread);
  // A process left outside the job would stay suspended for good, so it is ended here.
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    TerminateProcess(process.get(), 1);
    return std::nullopt;
  }
  ResumeThread(thread.get());

  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    // Ends the wait before a zero or negative rest reaches milliseconds32. The cast drops
    // fractions, so 0.4 ms left already counts as none.
    if (left <= 0ms) return std::nullopt;
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED overlapped = nullptr;
    if (!GetQueuedCompletionStatus(port.get(), &message, &key, &overlapped, milliseconds32(left)))
      return std::nullopt;
    // The port also reports processes that start or end singly; those messages only lead to
    // another round with the time still left.
    if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
  }
  // The open handle keeps the first process's exit code available, even if its children ended long
  // after it.
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return std::nullopt;
  return code;
}

std::optional<std::wstring> userRegistryText(const std::wstring& key, const std::wstring& name) {
  // The first call asks only for the size, in bytes and with the terminator: "abc" gives 8, so 4
  // characters are reserved and 3 remain after the trimming. A value that grows between the two
  // calls fails the second and yields nothing.
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                   &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  std::wstring value(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                   value.data(), &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  value.resize(bytes / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return value;
}

bool userRegistryKeyExists(const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return false;
  RegCloseKey(opened);
  return true;
}

std::optional<ShortcutFacts> readShortcut(const std::filesystem::path& link) {
  // Each successful call, including one that finds COM already initialised on this thread, needs
  // its own CoUninitialize. A failed one, as on a thread with another apartment model, must not
  // get one. The inner block makes the COM pointers release their objects before that.
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::optional<ShortcutFacts> facts;
  {
    IShellLinkW* rawLink = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&rawLink)))) {
      std::unique_ptr<IShellLinkW, Released<IShellLinkW>> shellLink(rawLink);
      IPersistFile* rawFile = nullptr;
      if (SUCCEEDED(
              shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) {
        std::unique_ptr<IPersistFile, Released<IPersistFile>> file(rawFile);
        // The target from the link's item list: the path field of a link can hold only the system
        // code page, and a user name beyond it comes back changed.
        PIDLIST_ABSOLUTE items = nullptr;
        wchar_t target[MAX_PATH] = {};
        wchar_t icon[MAX_PATH] = {};
        int iconIndex = 0;
        wchar_t arguments[1024] = {};
        wchar_t folder[MAX_PATH] = {};
        // The chain stops at the first failure, so the facts are either complete or absent. Load
        // must come first, as the other calls read what it loaded.
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetIDList(&items)) && SHGetPathFromIDListW(items, target) &&
            SUCCEEDED(shellLink->GetIconLocation(icon, MAX_PATH, &iconIndex)) &&
            SUCCEEDED(shellLink->GetArguments(arguments, 1024)) &&
            SUCCEEDED(shellLink->GetWorkingDirectory(folder, MAX_PATH)))
          facts = ShortcutFacts{target, icon, iconIndex, arguments, folder};
        CoTaskMemFree(items);
      }
    }
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
  return facts;
}

// Entries in `skip` are compared as written, so they must be relative to `root` too. A skipped
// folder is itself left out. An error ends the walk and what was gathered so far is returned; a
// missing root gives an empty set.
std::set<std::filesystem::path> treeBelow(const std::filesystem::path& root,
                                          const std::vector<std::filesystem::path>& skip) {
  std::set<std::filesystem::path> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::filesystem::path relative = it->path().lexically_relative(root);
    bool skipped = false;
    for (const auto& subtree : skip) skipped = skipped || relative == subtree;
    if (skipped) {
      // Must happen before the loop's increment, which would otherwise descend into the folder.
      it.disable_recursion_pending();
      continue;
    }
    entries.insert(relative);
  }
  return entries;
}

// The quotes keep a path with spaces together as the program's first argument. If the constructor
// throws, the destructor does not run, and there are no handles to close.
StartedProgram::StartedProgram(const std::filesystem::path& program) {
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &information_))
    throw std::runtime_error("the program did not start");
}

StartedProgram::StartedProgram(const std::filesystem::path& link, FromShortcut) {
  const auto facts = readShortcut(link);
  if (!facts) throw std::runtime_error("the shortcut cannot be read");
  // Target C:\A B\x.exe with arguments /s becomes "C:\A B\x.exe" /s.
  std::wstring commandLine = L"\"" + facts->target.wstring() + L"\"";
  if (!facts->arguments.empty()) commandLine += L" " + facts->arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // Null lets the program inherit this process's current folder, which an empty string would not
  // do.
  const wchar_t* folder = facts->workingFolder.empty() ? nullptr : facts->workingFolder.c_str();
  if (!CreateProcessW(facts->target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, folder, &startup, &information_))
    throw std::runtime_error("the shortcut's program did not start");
}

std::optional<HWND> waitForWindowOfClass(DWORD processId, const wchar_t* className,
                                         milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Looks once before checking the time, so a limit of zero still finds a window that is already
  // there.
  do {
    for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window;
         window = FindWindowExW(nullptr, window, className, nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      // Other processes may have windows of the same class, and a window can exist before it is
      // shown; the search then goes on behind it.
      if (owner == processId && IsWindowVisible(window)) return window;
    }
    Sleep(20);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

StartedProgram::~StartedProgram() {
  if (WaitForSingleObject(information_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(information_.hProcess, 1);
    // TerminateProcess returns before the process has gone; waiting means that it has ended once
    // the object is destroyed.
    WaitForSingleObject(information_.hProcess, INFINITE);
  }
  if (information_.hThread) CloseHandle(information_.hThread);
  CloseHandle(information_.hProcess);
}

// A timeout leaves the process running and the handle open, so the wait can be repeated; a limit
// of zero only asks.
std::optional<DWORD> StartedProgram::waitExit(milliseconds limit) {
  if (WaitForSingleObject(information_.hProcess, milliseconds32(limit)) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  if (!GetExitCodeProcess(information_.hProcess, &code)) return std::nullopt;
  return code;
}

namespace {

std::wstring windowText(HWND window) {
  // One more than the length for the terminator: "Next" needs 5 characters, and the copied count
  // of 4 then cuts the text to size. A failed read gives an empty text.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring className(HWND window) {
  wchar_t name[64] = {};
  return std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 64)));
}

struct WindowSearch {
  DWORD processId;
  const std::wstring* title;
  HWND found = nullptr;
};

// Returning FALSE stops the enumeration at the first match. EnumWindows then returns FALSE as
// well, so the caller goes by `found` instead.
BOOL CALLBACK considerTopLevel(HWND window, LPARAM parameter) {
  auto& search = *reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && IsWindowVisible(window) && windowText(window) == *search.title) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collectChild(HWND window, LPARAM parameter) {
  reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
  return TRUE;
}

// EnumChildWindows goes down through children of children by itself, so the callback needs no
// recursion.
std::vector<HWND> descendants(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

}  // namespace

std::optional<HWND> waitForWindow(DWORD processId, const std::wstring& title, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // A fresh search each round, since windows come and go between rounds. With a limit of zero no
    // round takes place.
    WindowSearch search{processId, &title};
    EnumWindows(considerTopLevel, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

std::vector<std::wstring> childTexts(HWND window) {
  std::vector<std::wstring> texts;
  for (HWND child : descendants(window)) texts.push_back(windowText(child));
  return texts;
}

std::optional<HWND> childButton(HWND window, const std::wstring& text) {
  for (HWND child : descendants(window)) {
    // The class check passes over a label with the same text. The text must match exactly,
    // including an & that marks an access key: "&Next" is not "Next".
    if (className(child) == L"Button" && windowText(child) == text) return child;
  }
  return std::nullopt;
}

}  // namespace mirzu::installer_test
