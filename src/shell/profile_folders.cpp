/*
 * Creates the data and cache folders through std::filesystem and gives the profile back unchanged,
 * or an ephemeral one at the first failure.
 */
#include "shell/profile_folders.hpp"

#include <filesystem>
#include <string>
#include <system_error>

namespace mirzu::shell {
namespace {

std::filesystem::path fromUtf8(const std::string& text) {
  // The char8_t string marks the bytes as UTF-8; from plain char, Windows would read them in the
  // active code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Nothing when the folder is there now; otherwise why it is not.
std::error_code makeFolder(const std::filesystem::path& folder) {
  // With an error_code passed in, a file system failure is returned instead of thrown.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error;
  // Success is checked again here, so a path that names something other than a folder still counts
  // as an error.
  if (!std::filesystem::is_directory(folder, error))
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  return {};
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
