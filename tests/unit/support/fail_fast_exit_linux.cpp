#include <gtest/gtest.h>

#include <csignal>

#include "fail_fast_exit.hpp"

namespace mirzu::testing {

std::function<bool(int)> endedByFailFast() {
  return ::testing::KilledBySignal(SIGABRT);
}

}  // namespace mirzu::testing
