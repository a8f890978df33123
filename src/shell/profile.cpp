/*
 * Makes sure the data and cache folders exist, or falls back to an in-memory profile.
 */
#include "shell/profile.hpp"

#include <string>

#include "platform/folders.hpp"

namespace mirzu::shell {

ProfileFolders usableProfile(ProfileFolders wanted,
                             const std::function<void(std::string_view)>& report) {
  if (wanted.ephemeral) return wanted;
  for (const std::string* folder : {&wanted.data, &wanted.cache}) {
    const std::optional<std::string> error = platform::makeFolders(*folder);
    if (!error) continue;
    report("Mirzu: the profile folder " + *folder + " cannot be made (" + *error +
           "); settings are kept in memory for this run");
    // Stops at the first failure, so there is one report; both paths are emptied even if the data
    // folder was made.
    return ProfileFolders{{}, {}, true};
  }
  return wanted;
}

}  // namespace mirzu::shell
