/*
 * Splits an address into scheme, fragment, query, authority and path, refuses it at the first part
 * that breaks the syntax, and rebuilds one normalised text from the pieces. The character tests at
 * the top feed the component and host checks, which the authority reader and the parser share.
 * Origins are then taken from a parsed address and written back as text. The default-port table
 * links these steps: it drops a redundant port in parsing, restores it for comparing origins and
 * drops it again in printing.
 */
#include "url/url.hpp"

#include <algorithm>
#include <charconv>

namespace mirzu::url {

namespace {

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelimiter(char c) {
  return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Folds ASCII only, whatever the locale, so the result is the same on every machine.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Every character legal in the given component (RFC 3986 pchar plus the component's extras),
// with each "%" followed by two hex digits.
bool isValidComponent(std::string_view text, std::string_view extras) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%41" passes, while "%4" at the end is refused
      // before anything past it is read.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelimiter(c) && c != ':' && c != '@' &&
               extras.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isValidRegisteredName(std::string_view host) {
  return isValidComponent(host, "") && host.find_first_of(":@") == std::string_view::npos;
}

bool isValidIpLiteral(std::string_view host) {
  // "[" hex digits, ":" and "." "]"; enough to keep a literal from carrying anything else.
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  return inner.find(':') != std::string_view::npos &&
         std::all_of(inner.begin(), inner.end(),
                     [](char c) { return isHex(c) || c == ':' || c == '.'; });
}

std::optional<std::uint16_t> defaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

// The schemes with a default port are exactly those that cannot do without a host.
bool needsHost(std::string_view scheme) {
  return defaultPort(scheme).has_value();
}

// Host and port of `authority` into `url`, whose scheme is set; false when it is no authority.
bool readAuthority(std::string_view authority, Url& url) {
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  const std::size_t portColon = authority.rfind(':');
  const std::size_t literalEnd = authority.rfind(']');
  // A colon inside the brackets belongs to the address: "[::1]" has no port, while in "[::1]:8080"
  // the last colon comes after the bracket and starts one.
  if (portColon != std::string_view::npos &&
      (literalEnd == std::string_view::npos || portColon > literalEnd)) {
    host = authority.substr(0, portColon);
    port = authority.substr(portColon + 1);
  }
  if (host.starts_with('[') ? !isValidIpLiteral(host) : !isValidRegisteredName(host)) return false;
  if (host.empty() && needsHost(url.scheme)) return false;
  url.host = lowered(host);
  // A colon with nothing after it counts as no port.
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value > 65535 ||
        !isDigit(port.front())) {
      return false;
    }
    // A scheme without a default compares unequal to every number, so its port is kept. Port 80 is
    // dropped for http but kept for https.
    if (value != defaultPort(url.scheme)) url.port = static_cast<std::uint16_t>(value);
  }
  return true;
}

}  // namespace

std::optional<Url> parseUrl(std::string_view text) {
  Url url;
  const std::size_t colon = text.find(':');
  // Empty text has no colon, so the test ends before text[0] is read.
  if (colon == 0 || colon == std::string_view::npos || !isAlpha(text[0])) return std::nullopt;
  const std::string_view scheme = text.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
      })) {
    return std::nullopt;
  }
  url.scheme = lowered(scheme);
  std::string_view rest = text.substr(colon + 1);

  // The fragment is cut first because it may itself contain "?". The flag keeps a bare "#" in the
  // text even though the fragment is empty.
  const bool hasFragment = rest.find('#') != std::string_view::npos;
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    if (!isValidComponent(url.fragment, "/?")) return std::nullopt;
  }
  const bool hasQuery = rest.find('?') != std::string_view::npos;
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query = rest.substr(question + 1);
    rest = rest.substr(0, question);
    if (!isValidComponent(url.query, "/?")) return std::nullopt;
  }

  if (rest.starts_with("//")) {
    url.hasAuthority = true;
    rest.remove_prefix(2);
    const std::size_t authorityEnd = rest.find('/');
    const std::string_view authority = rest.substr(0, authorityEnd);
    rest = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    if (!readAuthority(authority, url)) return std::nullopt;
    if (rest.empty() && needsHost(url.scheme)) rest = "/";
  } else if (needsHost(url.scheme)) {
    return std::nullopt;
  }
  if (!isValidComponent(rest, "/")) return std::nullopt;
  url.path = rest;

  url.text = url.scheme + ":";
  if (url.hasAuthority) {
    url.text += "//" + url.host;
    if (url.port) url.text += ":" + std::to_string(*url.port);
  }
  url.text += url.path;
  if (hasQuery) url.text += "?" + url.query;
  if (hasFragment) url.text += "#" + url.fragment;
  return url;
}

std::optional<Origin> originOf(const Url& url) {
  if (!url.hasAuthority || url.host.empty()) return std::nullopt;
  return Origin{url.scheme, url.host, url.port ? url.port : defaultPort(url.scheme)};
}

std::optional<Origin> originOf(std::string_view url) {
  const std::optional<Url> parsed = parseUrl(url);
  return parsed ? originOf(*parsed) : std::nullopt;
}

std::string originText(const Origin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  if (origin.port && origin.port != defaultPort(origin.scheme)) {
    text += ':';
    text += std::to_string(*origin.port);
  }
  return text;
}

// Text that does not parse also gives "null", just like an address without a host.
std::string originTextOf(std::string_view url) {
  const std::optional<Origin> origin = originOf(url);
  return origin ? originText(*origin) : "null";
}

}  // namespace mirzu::url
