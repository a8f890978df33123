#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirzu::shell {

// The asset origin: every file of the front end is served below it. This platform's values, from
// the backend's page_origins.cpp (CMake picks the platform).
extern const std::string_view kAssetScheme;
extern const std::string_view kAssetOrigin;

// "scheme://host[:port]" of a hierarchical address, scheme and host in lower case; nothing for an
// opaque address (about:blank, data:…), which has no origin of its own.
std::optional<std::string> originOf(std::string_view url);

// A window's start document: an absolute address stays as it is; an application path is resolved
// against `origin` ("index.html" → "mirzu://localhost/index.html").
std::string resolveStartUrl(std::string_view windowUrl, std::string_view origin);

// Percent-decodes `text`; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace mirzu::shell
