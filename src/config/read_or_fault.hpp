#pragma once

#include <source_location>
#include <string_view>

#include "config/version.hpp"
#include "url/url.hpp"

namespace mirzu::config {

// Reads the configured version; an unreadable one is a fault of the construction (reported, then
// fail-fast), at the caller's source position.
Version readVersionOrFault(std::string_view text,
                           std::source_location where = std::source_location::current());

// Reads the configured development server address likewise.
url::Url readUrlOrFault(std::string_view text,
                        std::source_location where = std::source_location::current());

}  // namespace mirzu::config
