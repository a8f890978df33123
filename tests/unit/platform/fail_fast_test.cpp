#include "platform/fail_fast.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace mirzu::platform {
namespace {

void exitQuietly(int) {
  _exit(0);
}
void announceCleanUp() {
  std::fputs("exit clean-up ran\n", stderr);
}

TEST(FailFastDeathTest, EndsBySigabrtPastHandlersAndExitCleanUp) {
  EXPECT_EXIT(
      {
        // Neither a handler for the signal nor a blocked signal mask may keep the process alive,
        // and nothing registered for a normal exit runs.
        signal(SIGABRT, exitQuietly);
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, nullptr);
        std::atexit(announceCleanUp);
        failFast();
      },
      ::testing::KilledBySignal(SIGABRT), ::testing::Not(::testing::HasSubstr("clean-up")));
}

}  // namespace
}  // namespace mirzu::platform
