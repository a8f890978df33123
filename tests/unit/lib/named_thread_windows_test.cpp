/*
 * The Windows counterpart of the thread checks: the body records its stack reservation, name and
 * thread id from inside the new thread, and the test compares them once runOnThread has returned.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "lib/named_thread.hpp"
#include "platform/thread_name.hpp"

namespace mirzu::lib {
namespace {

struct Observed {
  std::size_t reserved = 0;
  std::string name;
  DWORD thread = 0;
};

Observed observeInside(const ThreadOptions& options) {
  Observed seen;
  const auto error = runOnThread(options, [&seen] {
    ULONG_PTR low = 0, high = 0;
    // The limits enclose the whole reserved range, not just the pages committed so far, so their
    // difference can be compared with the requested size exactly.
    GetCurrentThreadStackLimits(&low, &high);
    seen.reserved = high - low;
    seen.name = platform::currentThreadName();
    seen.thread = GetCurrentThreadId();
  });
  EXPECT_FALSE(error.has_value());
  return seen;
}

TEST(RunOnThread, TheContextThreadHasItsNameAndAnEightMebibyteStack) {
  const Observed seen = observeInside({"context-create", 8 * 1024 * 1024});
  // The whole reservation, not the executable's default (2 MiB with this linker).
  EXPECT_EQ(seen.reserved, 8'388'608u);
  EXPECT_EQ(seen.name, "context-create");
  // Shows that the body ran on another thread than the caller's.
  EXPECT_NE(seen.thread, GetCurrentThreadId());
}

}  // namespace
}  // namespace mirzu::lib
