/*
 * Checks the form of request ids and keeps a bounded queue of them to detect repeats.
 */
#include "shell/carried_out.hpp"

#include <algorithm>

namespace mirzu::shell {

bool isRequestId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

bool CarriedOutRecord::remember(std::string_view id) {
  if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
  // A repeat has already returned, so it neither evicts an id nor renews its own place.
  if (ids_.size() == kRemembered) ids_.pop_front();
  ids_.emplace_back(id);
  return true;
}

}  // namespace mirzu::shell
