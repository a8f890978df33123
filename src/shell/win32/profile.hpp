#pragma once

#include <optional>
#include <string_view>

#include "shell/backend.hpp"

namespace mirzu::shell::win32 {

// "<local application data>\<identifier>" as UTF-8: the system web view keeps its whole profile,
// cache included, in that one folder. Nothing when the identifier is not safe as a folder name
// or the base is not an absolute path.
std::optional<ProfileFolders> profileFoldersUnder(std::wstring_view localAppData,
                                                  std::string_view identifier);

}  // namespace mirzu::shell::win32
