#include <gtest/gtest.h>

#include "lib/named_thread.hpp"

namespace mirzu::lib {
namespace {

// What every platform's thread start does alike.
TEST(RunOnThread, WaitsForTheBodyToFinish) {
  int value = 0;
  EXPECT_FALSE(runOnThread({"join", 1 << 20}, [&value] { value = 42; }).has_value());
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace mirzu::lib
