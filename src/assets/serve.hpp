#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace mirzu::assets {

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::vector<std::uint8_t> body;
};

struct ServeSettings {
  std::string_view origin;                 // the asset origin as the web view writes it
  std::optional<std::string_view> policy;  // the configured content-security policy, if any
  // The shell's own sources for the policy's connect-src (its IPC addresses on this platform).
  std::string_view connectSources = {};
};

// Answers one request address on the asset origin. Pure: reads only the tables and settings.
HttpResponse serveAsset(const AssetService& service, const ServeSettings& settings,
                        std::string_view url);

}  // namespace mirzu::assets
