/*
 * Parses a semantic version by cutting off its optional tails first: the build part, then the
 * pre-release, after which exactly three dot-separated numbers must remain. A broken rule at any
 * step gives an empty optional, never a partly filled version.
 */
#include "config/version.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace mirzu::config {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isIdentifierChar(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
// True for an empty text as well, so callers test for emptiness themselves.
bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isDigit);
}

// "0" or a digit string without a leading zero that fits 64 bits.
std::optional<std::uint64_t> numericIdentifier(std::string_view text) {
  if (text.empty() || !allDigits(text) || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A value beyond 64 bits is reported as an error here: 18446744073709551616 is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Keeps empty parts, so that callers can reject stray dots: "1..2" gives "1", "" and "2", and an
// empty text gives one empty part.
std::vector<std::string_view> splitDots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool validIdentifiers(std::string_view text, bool forbidLeadingZeros) {
  for (std::string_view part : splitDots(text)) {
    if (part.empty() || !std::all_of(part.begin(), part.end(), isIdentifierChar)) return false;
    // Concerns purely numeric parts only: "01" fails, while "0" and "01a" pass.
    if (forbidLeadingZeros && allDigits(part) && part.size() > 1 && part.front() == '0') {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<Version> parseVersion(std::string_view text) {
  Version version;
  // The build part goes first because it may contain hyphens: in "1.0.0+a-b" the search below
  // would otherwise take "b" for a pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    text = text.substr(0, plus);
    if (!validIdentifiers(version.build, false)) return std::nullopt;
  }
  // Cuts at the first hyphen, so "1.0.0-rc-1" has the pre-release "rc-1".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    version.preRelease = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (!validIdentifiers(version.preRelease, true)) return std::nullopt;
  }
  const std::vector<std::string_view> core = splitDots(text);
  if (core.size() != 3) return std::nullopt;
  const auto major = numericIdentifier(core[0]);
  const auto minor = numericIdentifier(core[1]);
  const auto patch = numericIdentifier(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace mirzu::config
