#pragma once

#include <string_view>

#include "shell/backend.hpp"

namespace mirzu::shell {

// The per-user profile folders of the application `identifier` on this platform: its data and
// cache folders, named after the identifier.
ProfileFolders profileFoldersFor(std::string_view identifier);

}  // namespace mirzu::shell
