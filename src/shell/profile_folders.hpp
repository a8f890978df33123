#pragma once

#include <functional>
#include <string_view>

#include "shell/backend.hpp"

namespace mirzu::shell {

// Makes the profile's folders (owner-only) if they are missing. When one cannot be made, `report`
// hears once which folder and why, and the profile is kept in memory for this run instead: the
// page then still works, its settings just do not outlive the run.
ProfileFolders usableProfile(ProfileFolders wanted,
                             const std::function<void(std::string_view)>& report);

}  // namespace mirzu::shell
