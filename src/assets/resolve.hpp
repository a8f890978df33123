#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset_table.hpp"

namespace mirzu::assets {

// The outcome of resolving one request address.
struct ResolvedAsset {
  std::string requestedPath;  // the path as the request names it, decoded, without "/" in front
  std::string key;            // the key that was served; empty when nothing was found
  std::vector<std::uint8_t> bytes;  // the decoded file

  bool found() const { return !key.empty(); }
};

// The requested path of an address on `origin`: query and fragment cut, one trailing "/" dropped,
// percent-decoded (invalid UTF-8 becomes U+FFFD), one leading "/" dropped; "index.html" when empty.
std::string requestedPathOf(std::string_view origin, std::string_view url);

// The asset key of a path: "/" and "\" separate segments, empty and "." segments are dropped,
// ".." stays as it is, and the rest is joined with "/" behind a leading "/".
std::string assetKeyOf(std::string_view path);

// Finds the file for a request: the requested path, then with ".html", then with "/index.html",
// then the document. An entry whose stream does not decode counts as absent.
ResolvedAsset resolveAsset(const AssetTable& table, std::string_view origin, std::string_view url);

}  // namespace mirzu::assets
