/*
 * Works out where the web view keeps its profile and manages folders meant for a single run. The
 * lasting profile path is built from the known local application data folder and the application
 * identifier, and both are checked before they are joined; nothing is created on disk for it here.
 * Folders for one run are made under the temporary folder and can be deleted again with their
 * whole content.
 */
#include "shell/win32/profile.hpp"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "config/identifier.hpp"
#include "platform/fault.hpp"
#include "platform/wide_text_windows.hpp"
#include "shell/profile.hpp"

namespace mirzu::shell {

namespace win32 {
namespace {

// "C:\…" or "\\server\share\…".
bool isAbsolute(std::wstring_view path) {
  // The third character matters: "C:\Users" passes, while "C:Users" is relative to the drive's
  // current folder and does not.
  const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  const bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
  return drive || share;
}

}  // namespace

std::optional<ProfileFolders> profileFoldersUnder(std::wstring_view localAppData,
                                                  std::string_view identifier) {
  if (!config::isSafeIdentifier(identifier) || !isAbsolute(localAppData)) return std::nullopt;
  std::wstring folder(localAppData);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  // Trailing separators are gone by now, so "C:\Local" and "C:\Local\" both give "C:\Local\app"
  // for the identifier "app".
  folder += L'\\';
  folder += platform::toWide(identifier);
  const std::string utf8 = platform::toUtf8(folder);
  return ProfileFolders{utf8, utf8, false};
}

std::wstring makeRunOnlyFolder() {
  wchar_t temporary[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  // On success the length leaves out the terminator; a larger value than MAX_PATH is the size the
  // buffer would have needed, and the buffer then holds no path.
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring base(temporary, length);
  if (base.back() != L'\\') base += L'\\';
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    const std::wstring folder = base + L"mirzu-profile-" + std::to_wstring(GetCurrentProcessId()) +
                                L"-" + std::to_wstring(GetTickCount64()) + L"-" +
                                std::to_wstring(attempt);
    // CreateDirectoryW fails on a name that exists, so success proves the folder is new. The
    // attempt number changes the name even when the tick count has not moved on.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
  }
  return {};
}

void removeFolderTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // Following these entries would recurse into the same folder or climb into its parent.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      // A link to a folder is removed itself, never followed.
      const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
      if (isFolder) {
        removeFolderTree(path);
      } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
          SetFileAttributesW(path.c_str(), found.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search handle keeps the folder in use, so it is closed before the folder itself is
    // removed.
    FindClose(search);
  }
  // Succeeds only on an empty folder: if anything inside could not be deleted, the folder stays
  // too.
  RemoveDirectoryW(folder.c_str());
}

}  // namespace win32

ProfileFolders profileFoldersFor(std::string_view identifier) {
  PWSTR localAppData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &localAppData)))
    platform::reportFault("the user's local application data folder is unknown");
  // Copied because the shell's buffer is freed on the next line.
  const std::wstring base(localAppData);
  CoTaskMemFree(localAppData);
  auto folders = win32::profileFoldersUnder(base, identifier);
  if (!folders) platform::reportFault("no usable profile folder for the application identifier");
  return *folders;
}

}  // namespace mirzu::shell

namespace mirzu::shell {

void keepNewFilesPrivate() {
  // The profile lies in the user's local application data folder, whose access list already
  // admits the user alone; what is made inside it inherits that list.
}

}  // namespace mirzu::shell
