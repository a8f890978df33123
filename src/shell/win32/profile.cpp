#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/fault.hpp"
#include "platform/wide_text_windows.hpp"
#include "shell/profile.hpp"
#include "shell/win32/profile_folder.hpp"

namespace mirzu::shell {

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
