#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace mirzu::config {

// Where the web view keeps its profile (local storage included) and its cache for this user.
struct ProfileDirectories {
  std::filesystem::path data;
  std::filesystem::path cache;
};

// "<data home>/<identifier>" and "<cache home>/<identifier>". A data or cache home that is unset
// (empty) or not absolute is ignored, as the XDG base directory rules say, in favour of
// "<home>/.local/share" and "<home>/.cache". None when the identifier is not safe as a folder name
// or no absolute folder is left to use.
std::optional<ProfileDirectories> profileDirectories(std::string_view identifier,
                                                     std::string_view xdgDataHome,
                                                     std::string_view xdgCacheHome,
                                                     std::string_view home);

}  // namespace mirzu::config
