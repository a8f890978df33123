#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace mirzu::shell {

// A request id as the bridge writes it: 1 to 64 letters, digits, '.', '_' or '-'. Anything else is
// no id at all.
bool isRequestId(std::string_view id);

// The ids of the requests a window's documents had carried out lately. A request reaches the host
// by one route and, when the page saw no answer, by the other: the second gets the first's
// outcome instead of being carried out again. The bridge's ids differ from document to document,
// so the record outlives a reload. Bounded: a page waits for an answer only briefly before it
// falls back, so only the latest ids can come twice.
class CarriedOutRecord {
 public:
  static constexpr std::size_t kRemembered = 128;

  // True when `id` was not known yet, and remembers it; false when it was carried out already.
  bool remember(std::string_view id);

 private:
  std::deque<std::string> ids_;  // oldest first
};

}  // namespace mirzu::shell
