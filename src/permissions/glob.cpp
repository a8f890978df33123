#include "permissions/glob.hpp"

#include <optional>

namespace mirzu::permissions {

namespace {

struct ClassMatch {
  bool matched = false;
  std::size_t end = 0;  // the position after "]"
};

// Matches `c` against the set that opens at pattern[open] == '['; none when it is not closed.
std::optional<ClassMatch> matchClass(std::string_view pattern, std::size_t open, char c) {
  std::size_t i = open + 1;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool matched = false;
  for (bool first = true; i < pattern.size(); first = false) {
    if (pattern[i] == ']' && !first) return ClassMatch{matched != negated, i + 1};
    char low = pattern[i];
    if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
    ++i;
    char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      high = pattern[i + 1];
      if (high == '\\' && i + 2 < pattern.size()) high = pattern[++i + 1];
      i += 2;
    }
    if (low <= c && c <= high) matched = true;
  }
  return std::nullopt;
}

// How one pattern element at `p` treats `c`: the position after the element when it matches.
std::optional<std::size_t> matchOne(std::string_view pattern, std::size_t p, char c) {
  if (pattern[p] == '?') return p + 1;
  if (pattern[p] == '[') {
    if (const auto set = matchClass(pattern, p, c)) {
      return set->matched ? std::optional(set->end) : std::nullopt;
    }
    return c == '[' ? std::optional(p + 1) : std::nullopt;
  }
  if (pattern[p] == '\\' && p + 1 < pattern.size()) {
    return pattern[p + 1] == c ? std::optional(p + 2) : std::nullopt;
  }
  return pattern[p] == c ? std::optional(p + 1) : std::nullopt;
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  // Where to resume after the most recent "*": that star's position and the text it has eaten up
  // to.
  std::optional<std::size_t> starPattern;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starText = t;
      continue;
    }
    if (p < pattern.size()) {
      if (const auto next = matchOne(pattern, p, text[t])) {
        p = *next;
        ++t;
        continue;
      }
    }
    if (!starPattern) return false;
    // Let the last star take one more character and try again from there.
    p = *starPattern;
    t = ++starText;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace mirzu::permissions
