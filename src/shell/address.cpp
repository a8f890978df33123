/*
 * Splits and joins addresses as plain text, without a full URL parse. The scheme test is shared:
 * originOf uses it to find where the host part starts, and resolveStartUrl to tell an absolute
 * address from an application path.
 */
#include "shell/address.hpp"

#include <cctype>

#include "shell/ascii_case.hpp"

namespace mirzu::shell {
namespace {

// The length of a leading "scheme:" (RFC 3986: a letter, then letters, digits, "+", "-", "."),
// or 0 when there is none.
std::size_t schemeLength(std::string_view url) {
  // The cast matters: isalpha is undefined for a negative char, which a non-ASCII byte can be.
  if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c == ':') return i;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> originOf(std::string_view url) {
  const std::size_t scheme = schemeLength(url);
  if (scheme == 0 || url.substr(scheme, 3) != "://") return std::nullopt;
  const std::size_t hostStart = scheme + 3;
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  std::string_view authority = url.substr(hostStart, hostEnd - hostStart);
  // Credentials are not part of an origin.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty()) return std::nullopt;
  return asciiLower(url.substr(0, scheme)) + "://" + asciiLower(authority);
}

std::string resolveStartUrl(std::string_view windowUrl, std::string_view origin) {
  if (schemeLength(windowUrl) != 0) return std::string(windowUrl);
  while (!windowUrl.empty() && windowUrl.front() == '/') windowUrl.remove_prefix(1);
  return std::string(origin) + "/" + std::string(windowUrl);
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must exist: "%4" fails here, while "%41" passes and gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

}  // namespace mirzu::shell
