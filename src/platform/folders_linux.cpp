#include <filesystem>
#include <system_error>

#include "platform/folders.hpp"

namespace mirzu::platform {

std::optional<std::string> makeFolders(std::string_view folder) {
  const std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return error.message();
  if (!std::filesystem::is_directory(path, error))
    return (error ? error : std::make_error_code(std::errc::not_a_directory)).message();
  return std::nullopt;
}

}  // namespace mirzu::platform
