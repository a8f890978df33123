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
  folder += L'\\';
  folder += platform::toWide(identifier);
  const std::string utf8 = platform::toUtf8(folder);
  return ProfileFolders{utf8, utf8, false};
}

}  // namespace win32

ProfileFolders profileFoldersFor(std::string_view identifier) {
  PWSTR localAppData = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &localAppData)))
    platform::reportFault("the user's local application data folder is unknown");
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
