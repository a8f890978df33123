#include "shell/profile.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace mirzu::shell {
namespace {

namespace fs = std::filesystem;

fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::error_code makeOwnerOnly(const fs::path& folder) {
  std::error_code error;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return error;
}

// Nothing when the folder is there now, the user's alone; otherwise why it is not. Each folder
// this makes is owner-only from the start of its life (before anything is put in it); of the
// folders already there, only the profile's own is tightened: the ones above it are not ours.
std::error_code makeFolder(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    const fs::file_status status = fs::symlink_status(at, error);
    if (status.type() != fs::file_type::not_found) {
      if (error) return error;
      // The folder nearest to the profile that is there must be one: a plain file there is the
      // reason, whatever each system would say about the folder below it.
      if (!fs::is_directory(fs::status(at, error)))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
      break;
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
    fs::create_directory(*made, error);
    if (error) return error;
    if ((error = makeOwnerOnly(*made))) return error;
  }
  if (!fs::is_directory(folder, error))
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  return makeOwnerOnly(folder);
}

}  // namespace

ProfileFolders usableProfile(ProfileFolders wanted,
                             const std::function<void(std::string_view)>& report) {
  if (wanted.ephemeral) return wanted;
  for (const std::string* folder : {&wanted.data, &wanted.cache}) {
    const std::error_code error = makeFolder(fromUtf8(*folder));
    if (!error) continue;
    report("Mirzu: the profile folder " + *folder + " cannot be made (" + error.message() +
           "); settings are kept in memory for this run");
    return ProfileFolders{{}, {}, true};
  }
  return wanted;
}

}  // namespace mirzu::shell
