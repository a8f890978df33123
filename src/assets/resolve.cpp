#include "assets/resolve.hpp"

#include <array>
#include <optional>

#include "assets/decode.hpp"
#include "assets/utf8.hpp"

namespace mirzu::assets {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" becomes the byte XX; a "%" not followed by two hex digits stays as it is.
std::vector<std::uint8_t> percentDecode(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<std::uint8_t>(text[i]));
  }
  return out;
}

// The part of the address below the origin, from its "/"; empty when the address is not below it.
std::string_view pathBelowOrigin(std::string_view origin, std::string_view address) {
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  if (!address.starts_with(origin)) return {};
  address.remove_prefix(origin.size());
  if (!address.starts_with('/')) return {};
  return address;
}

// The asset key of `path` followed by `suffix`.
std::string keyWithSuffix(std::string_view path, std::string_view suffix) {
  std::string joined;
  joined.reserve(path.size() + suffix.size());
  joined.append(path).append(suffix);
  return assetKeyOf(joined);
}

}  // namespace

std::string requestedPathOf(std::string_view origin, std::string_view url) {
  const std::size_t cut = url.find_first_of("?#");
  if (cut != std::string_view::npos) url = url.substr(0, cut);
  std::string_view path = pathBelowOrigin(origin, url);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = repairUtf8(percentDecode(path));
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string assetKeyOf(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = end + 1;
  }
  if (key.empty()) key.push_back('/');
  return key;
}

ResolvedAsset resolveAsset(const AssetTable& table, std::string_view origin, std::string_view url) {
  ResolvedAsset result;
  result.requestedPath = requestedPathOf(origin, url);
  const std::array<std::string, 4> candidates = {
      assetKeyOf(result.requestedPath),
      keyWithSuffix(result.requestedPath, ".html"),
      keyWithSuffix(result.requestedPath, "/index.html"),
      std::string("/index.html"),
  };
  for (const std::string& key : candidates) {
    const Asset* asset = table.find(key);
    if (asset == nullptr) continue;
    std::optional<std::vector<std::uint8_t>> bytes = decodeStored(asset->stored);
    if (!bytes) continue;
    result.key = key;
    result.bytes = std::move(*bytes);
    return result;
  }
  return result;
}

}  // namespace mirzu::assets
