#include "start/named_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>

#include "thread_probe.hpp"

namespace mirzu::start {
namespace {

// The stack of a thread that runOnThread made.
std::size_t stackInside(const ThreadOptions& options) {
  std::size_t stack = 0;
  EXPECT_FALSE(runOnThread(options, [&stack] { stack = testing::currentStackSize(); }).has_value());
  return stack;
}

TEST(RunOnThread, TheStackIsTheOneAskedForNotTheDefault) {
  pthread_attr_t defaults;
  pthread_attr_init(&defaults);
  std::size_t defaultStack = 0;
  pthread_attr_getstacksize(&defaults, &defaultStack);
  pthread_attr_destroy(&defaults);
  const std::size_t asked = defaultStack * 2;
  EXPECT_EQ(stackInside({"twice", asked}), asked);
}

TEST(RunOnThread, AStackTheSystemRefusesIsAnErrorAndTheBodyNeverRuns) {
  bool ran = false;
  const auto error = runOnThread({"tiny", 1}, [&ran] { ran = true; });
  if (!error) FAIL() << "the thread was made with a stack of one byte";
  EXPECT_EQ(*error, EINVAL);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace mirzu::start
