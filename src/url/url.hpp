#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mirzu::url {

// An absolute URL, parsed by the generic syntax: scheme ":" ["//" host [":" port]] path
// ["?" query] ["#" fragment]. Scheme and host are lower case; a port that is the scheme's default
// is dropped; an http(s) address with an empty path gets "/".
struct Url {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;
  std::string query;
  std::string fragment;
  std::string text;  // the serialised form
  bool hasAuthority = false;
};

// None for anything that is not an absolute URL. User information ("name@host") is refused: the
// program never needs it, and it is the usual way to disguise a host.
std::optional<Url> parseUrl(std::string_view text);

// The (scheme, host, port) triple that decides whether two documents share an origin. Addresses
// without a host (about:, data:, file paths) have an opaque origin, equal to nothing.
struct Origin {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;

  bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(const Url& url);
std::optional<Origin> originOf(std::string_view url);

// "scheme://host[:port]", the form a web view writes an origin in (a default port left out).
std::string originText(const Origin& origin);

// The origin of `url` written out as above, or "null" for an opaque one (as HTML writes it).
std::string originTextOf(std::string_view url);

}  // namespace mirzu::url
