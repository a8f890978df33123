#pragma once

// The web view runtime as its installer leaves it, made inside the Wine prefix for as long as the
// object lives: the version folder with the client library below it (the test double, or another
// build of it), and the registry entries that name them. Under Wine no runtime is installed;
// the other suites of the prefix must find none, so everything goes again afterwards.

#include <windows.h>

#include <string>
#include <utility>

namespace mirzu::windows_tests {

inline constexpr const wchar_t* kStableChannel = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr const wchar_t* kBetaChannel = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";

// The folder of this test program, with its trailing separator; the doubles are built beside it.
inline std::wstring testProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const std::wstring text(path);
  return text.substr(0, text.find_last_of(L"\\/") + 1);
}

struct RuntimeInstall {
  bool perMachine = true;
  const wchar_t* channel = kStableChannel;
  std::wstring version = L"120.0.2210.91";
  // The library copied into the layout; empty: the folder is recorded but never made.
  std::wstring library = testProgramFolder() + L"EmbeddedBrowserWebView.dll";
  // The documented detection entry ("pv") as well.
  bool detectionEntry = true;
  // Keeps layouts of tests apart: a program of the test before may still hold its files.
  std::wstring tag = L"runtime";
};

class RuntimeLayout {
 public:
  explicit RuntimeLayout(RuntimeInstall install) : install_(std::move(install)) {
    root_ = install_.perMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    wchar_t base[MAX_PATH] = {};
    GetEnvironmentVariableW(install_.perMachine ? L"ProgramFiles(x86)" : L"LOCALAPPDATA", base,
                            MAX_PATH);
    vendor_ = std::wstring(base) + L"\\Microsoft";
    top_ = vendor_ + L"\\EdgeWebView-" + install_.tag;
    folder_ = top_ + L"\\Application\\" + install_.version;
    library_ = folder_ + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
    if (!makeFiles()) {
      problem_ =
          "cannot make " + narrow(folder_) + " (error " + std::to_string(GetLastError()) + ")";
    } else if (!writeEntries()) {
      problem_ = "cannot write the registry entries (error " + std::to_string(GetLastError()) + ")";
    }
  }
  ~RuntimeLayout() {
    RegDeleteKeyExW(root_, stateKey().c_str(), KEY_WOW64_32KEY, 0);
    if (install_.detectionEntry) RegDeleteKeyExW(root_, kClientKey, KEY_WOW64_32KEY, 0);
    // A copy this process loaded stays until it ends; the rest goes.
    DeleteFileW(library_.c_str());
    for (const std::wstring& folder : {folder_ + L"\\EBWebView\\x64", folder_ + L"\\EBWebView",
                                       folder_, top_ + L"\\Application", top_})
      RemoveDirectoryW(folder.c_str());
  }
  RuntimeLayout(const RuntimeLayout&) = delete;
  RuntimeLayout& operator=(const RuntimeLayout&) = delete;

  // Whether the layout is in place; what went wrong when it is not.
  bool ready() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }
  const std::wstring& folder() const { return folder_; }
  const std::wstring& library() const { return library_; }

 private:
  static constexpr const wchar_t* kClientKey =
      L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

  std::wstring stateKey() const {
    return std::wstring(L"Software\\Microsoft\\EdgeUpdate\\ClientState\\") + install_.channel;
  }

  bool makeFiles() const {
    if (install_.library.empty()) return true;
    for (const std::wstring& folder : {vendor_, top_, top_ + L"\\Application", folder_,
                                       folder_ + L"\\EBWebView", folder_ + L"\\EBWebView\\x64"}) {
      if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    }
    return CopyFileW(install_.library.c_str(), library_.c_str(), FALSE) != FALSE;
  }

  static std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  bool writeText(const std::wstring& path, const wchar_t* name, const std::wstring& text) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root_, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    const bool written =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
  }

  bool writeEntries() const {
    if (!writeText(stateKey(), L"EBWebView", folder_)) return false;
    return !install_.detectionEntry || writeText(kClientKey, L"pv", install_.version);
  }

  RuntimeInstall install_;
  HKEY root_ = nullptr;
  std::wstring vendor_;  // may be there already; left in place
  std::wstring top_;
  std::wstring folder_;
  std::wstring library_;
  std::string problem_;
};

}  // namespace mirzu::windows_tests
