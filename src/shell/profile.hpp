#pragma once

#include <functional>
#include <string_view>

#include "shell/backend.hpp"

namespace mirzu::shell {

// The per-user profile folders of the application `identifier` on this platform: its data and
// cache folders, named after the identifier. (The platform's profile.cpp.)
ProfileFolders profileFoldersFor(std::string_view identifier);

// From here on, every file and folder this process and the web view's processes it starts make
// is the user's alone, whatever file mode mask the program was started with: the web view writes
// the profile's files itself. Called before any of those processes start. (The platform's
// profile.cpp.)
void keepNewFilesPrivate();

// Makes the profile's folders if they are missing, and leaves them the user's alone (owner-only,
// those already there included). When one cannot be made, `report` hears once which folder and
// why, and the profile is kept in memory for this run instead: the page then still works, its
// settings just do not outlive the run.
ProfileFolders usableProfile(ProfileFolders wanted,
                             const std::function<void(std::string_view)>& report);

}  // namespace mirzu::shell
