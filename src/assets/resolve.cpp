#include "assets/resolve.hpp"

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
  // Hand-written scans: these run on every request, and the generic searches are slower here.
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '?' || url[i] == '#') {
      url = url.substr(0, i);
      break;
    }
  }
  std::string_view path = pathBelowOrigin(origin, url);
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded;
  if (path.find('%') == std::string_view::npos &&
      isValidUtf8({reinterpret_cast<const std::uint8_t*>(path.data()), path.size()})) {
    decoded = path;
  } else {
    decoded = repairUtf8(percentDecode(path));
  }
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded;
}

std::string assetKeyOf(std::string_view path) {
  std::string key;
  key.reserve(path.size() + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view segment = path.substr(start, i - start);
    if (!segment.empty() && segment != ".") {
      key += '/';
      key += segment;
    }
    start = i + 1;
  }
  if (key.empty()) key.push_back('/');
  return key;
}

ResolvedAsset resolveAsset(const AssetTable& table, std::string_view origin, std::string_view url) {
  ResolvedAsset result;
  result.requestedPath = requestedPathOf(origin, url);
  // Each candidate's key is formed only when the one before it has failed.
  for (int candidate = 0; candidate < 4; ++candidate) {
    std::string key;
    switch (candidate) {
      case 0:
        key = assetKeyOf(result.requestedPath);
        break;
      case 1:
        key = keyWithSuffix(result.requestedPath, ".html");
        break;
      case 2:
        key = keyWithSuffix(result.requestedPath, "/index.html");
        break;
      default:
        key = assetKeyOf("index.html");
        break;
    }
    const Asset* asset = table.find(key);
    if (asset == nullptr) continue;
    std::optional<std::vector<std::uint8_t>> bytes = decodeStored(asset->stored, asset->sizeHint);
    if (!bytes) continue;
    result.key = std::move(key);
    result.bytes = std::move(*bytes);
    return result;
  }
  return result;
}

}  // namespace mirzu::assets
