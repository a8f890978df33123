/*
 * Works out the two profile folders purely from the texts passed in, without reading the
 * environment or touching the disk.
 */
#include "config/profile.hpp"

#include "config/identifier.hpp"

namespace mirzu::config {

namespace {

// With no usable XDG value, a home of "/home/u" and ".cache" give "/home/u/.cache".
std::optional<std::filesystem::path> baseFolder(std::string_view xdgValue, std::string_view home,
                                                std::string_view belowHome) {
  if (!xdgValue.empty() && std::filesystem::path(xdgValue).is_absolute()) {
    return std::filesystem::path(xdgValue);
  }
  if (!home.empty() && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / belowHome;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProfileDirectories> profileDirectories(std::string_view identifier,
                                                     std::string_view xdgDataHome,
                                                     std::string_view xdgCacheHome,
                                                     std::string_view home) {
  // Comes before any joining, because the identifier becomes a path component; an accepted one
  // holds no separator and cannot be "..".
  if (!isSafeIdentifier(identifier)) return std::nullopt;
  const std::optional<std::filesystem::path> data = baseFolder(xdgDataHome, home, ".local/share");
  const std::optional<std::filesystem::path> cache = baseFolder(xdgCacheHome, home, ".cache");
  // Both folders or none: a single usable one is not returned.
  if (!data || !cache) return std::nullopt;
  return ProfileDirectories{(*data / identifier).lexically_normal(),
                            (*cache / identifier).lexically_normal()};
}

}  // namespace mirzu::config
