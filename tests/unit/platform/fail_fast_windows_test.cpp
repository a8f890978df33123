#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "fail_fast_exit.hpp"
#include "platform/fail_fast.hpp"

namespace mirzu::platform {
namespace {

LONG WINAPI keepGoing(EXCEPTION_POINTERS*) {
  std::fputs("a handler saw it\n", stderr);
  return EXCEPTION_CONTINUE_EXECUTION;
}
void announceCleanUp() {
  std::fputs("exit clean-up ran\n", stderr);
}

TEST(FailFastDeathTest, EndsWithTheFailFastStatusPastHandlersAndExitCleanUp) {
  EXPECT_EXIT(
      {
        // No exception handler or filter sees it, and nothing registered for a normal exit runs.
        AddVectoredExceptionHandler(1, keepGoing);
        SetUnhandledExceptionFilter(keepGoing);
        std::atexit(announceCleanUp);
        failFast();
      },
      mirzu::testing::endedByFailFast(), ::testing::Not(::testing::HasSubstr("ran")));
}

}  // namespace
}  // namespace mirzu::platform
