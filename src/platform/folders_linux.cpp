#include <filesystem>
#include <ranges>
#include <system_error>
#include <vector>

#include "platform/folders.hpp"

namespace mirzu::platform {
namespace {

namespace fs = std::filesystem;

std::error_code makeOwnerOnly(const fs::path& folder) {
  std::error_code error;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return error;
}

// Nothing when the folder is there now, the user's alone; otherwise why it is not. Each folder
// this makes is owner-only from the start of its life (before anything is put in it); of the
// folders already there, only the named one is tightened: the ones above it are not ours.
std::error_code makeOwnerOnlyFolder(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
    const fs::file_status status = fs::symlink_status(at, error);
    if (status.type() != fs::file_type::not_found) {
      if (error) return error;
      // The folder nearest to the named one that is there must be one: a plain file there is the
      // reason, whatever each system would say about the folder below it.
      if (!fs::is_directory(fs::status(at, error)))
        return error ? error : std::make_error_code(std::errc::not_a_directory);
      break;
    }
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (const fs::path& made : std::views::reverse(missing)) {
    fs::create_directory(made, error);
    if (error) return error;
    error = makeOwnerOnly(made);
    if (error) return error;
  }
  if (!fs::is_directory(folder, error))
    return error ? error : std::make_error_code(std::errc::not_a_directory);
  return makeOwnerOnly(folder);
}

}  // namespace

std::optional<std::string> makeFolders(std::string_view folder) {
  const std::error_code error =
      makeOwnerOnlyFolder(fs::path(std::u8string(folder.begin(), folder.end())));
  if (error) return error.message();
  return std::nullopt;
}

}  // namespace mirzu::platform
