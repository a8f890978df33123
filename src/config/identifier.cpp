/*
 * Checks an identifier by cutting it at the dots and testing each label on its own, stopping at
 * the first bad one.
 */
#include "config/identifier.hpp"

namespace mirzu::config {

namespace {

bool isSafeLabel(std::string_view label) {
  constexpr std::size_t kLongestLabel = 63;
  if (label.empty() || label.size() > kLongestLabel) return false;
  if (label.front() < 'a' || label.front() > 'z' || label.back() == '-') return false;
  for (char c : label) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace

bool isSafeIdentifier(std::string_view identifier) {
  std::size_t labels = 0;
  for (std::size_t start = 0;; ++labels) {
    const std::size_t dot = identifier.find('.', start);
    if (!isSafeLabel(identifier.substr(start, dot - start))) return false;
    // The last label is not counted yet: "a.b.c" arrives here with labels at 2.
    if (dot == std::string_view::npos) return labels + 1 == 3;
    start = dot + 1;
  }
}

}  // namespace mirzu::config
