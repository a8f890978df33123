#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirzu::config {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string preRelease;  // empty: none
  std::string build;       // empty: none

  bool operator==(const Version&) const = default;
};

// Reads a version by the grammar of Semantic Versioning 2.0.0. None when the text does not follow
// it.
std::optional<Version> parseVersion(std::string_view text);

}  // namespace mirzu::config
