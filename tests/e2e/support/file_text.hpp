#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mirzu::e2e {

// The whole of a (small) file, or an empty text when it cannot be read.
inline std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace mirzu::e2e
