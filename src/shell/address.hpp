#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirzu::shell {

// The asset origin: every file of the front end is served below it.
inline constexpr std::string_view kAssetScheme = "mirzu";
inline constexpr std::string_view kAssetOrigin = "mirzu://localhost";

// A window's start document: an absolute address stays as it is; an application path is resolved
// against `origin` ("index.html" → "mirzu://localhost/index.html").
std::string resolveStartUrl(std::string_view windowUrl, std::string_view origin);

// Percent-decodes `text`; nothing when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace mirzu::shell
