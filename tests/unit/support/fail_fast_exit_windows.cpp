#include <gtest/gtest.h>

#include "fail_fast_exit.hpp"

namespace mirzu::testing {

std::function<bool(int)> endedByFailFast() {
  // The status of a fail-fast end, as the parent's GetExitCodeProcess sees it.
  return ::testing::ExitedWithCode(static_cast<int>(0xC0000409u));
}

}  // namespace mirzu::testing
