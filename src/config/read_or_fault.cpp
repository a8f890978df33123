/*
 * Wraps the version and URL parsers for configuration values that have to be readable, reporting
 * the offending text with the caller's position.
 */
#include "config/read_or_fault.hpp"

#include <string>

#include "platform/fault.hpp"

namespace mirzu::config {

Version readVersionOrFault(std::string_view text, std::source_location where) {
  std::optional<Version> version = parseVersion(text);
  if (!version) {
    platform::reportFault(
        "unreadable version \"" + std::string(text) + "\": not a semantic version", where);
  }
  // Relies on reportFault not returning, since an empty optional must not be dereferenced.
  return std::move(*version);
}

url::Url readUrlOrFault(std::string_view text, std::source_location where) {
  std::optional<url::Url> url = url::parseUrl(text);
  if (!url) {
    platform::reportFault(
        "unreadable development server address \"" + std::string(text) + "\": not a URL", where);
  }
  return std::move(*url);
}

}  // namespace mirzu::config
