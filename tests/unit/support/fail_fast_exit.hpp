#pragma once

#include <functional>

namespace mirzu::testing {

// A death-test predicate: the child ended through the platform's fail-fast service (Linux: killed
// by SIGABRT; Windows: exit status 0xC0000409), not by a normal exit.
std::function<bool(int)> endedByFailFast();

}  // namespace mirzu::testing
