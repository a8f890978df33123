#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/backend.hpp"

namespace mirzu::shell::win32 {

// "<local application data>\<identifier>" as UTF-8: the system web view keeps its whole profile,
// cache included, in that one folder. Nothing when the identifier is not safe as a folder name
// or the base is not an absolute path.
std::optional<ProfileFolders> profileFoldersUnder(std::wstring_view localAppData,
                                                  std::string_view identifier);

// A new, empty folder in the user's temporary folder, for a profile that lives for this run only;
// empty when none could be made.
std::wstring makeRunOnlyFolder();

// Removes `folder` and everything in it, as far as nothing holds it open.
void removeFolderTree(const std::wstring& folder);

}  // namespace mirzu::shell::win32
