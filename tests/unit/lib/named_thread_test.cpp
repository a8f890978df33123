/*
 * Checks on POSIX threads that runOnThread gives the new thread the requested name and stack size,
 * and that it returns the system's error when the thread cannot be created. The body records what
 * it sees from inside the thread, and the test compares the record after the call has returned.
 */
#include "lib/named_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <string>
#include <thread>

namespace mirzu::lib {
namespace {

struct Observed {
  std::size_t stack = 0;
  std::string name;
  std::thread::id id;
};

Observed observeInside(const ThreadOptions& options) {
  Observed seen;
  // Capturing a local by reference relies on runOnThread returning only after the body has
  // finished; the record is read right after it.
  const auto error = runOnThread(options, [&seen] {
    pthread_attr_t attributes;
    // The attributes are filled only on success, so only then may they be read and destroyed. On
    // failure the stack stays 0 and the size comparison fails.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getstacksize(&attributes, &seen.stack);
      pthread_attr_destroy(&attributes);
    }
    // Linux limits a thread name to 16 bytes with its terminator; "context-create" takes 15.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen.name = name;
    seen.id = std::this_thread::get_id();
  });
  EXPECT_FALSE(error.has_value());
  return seen;
}

TEST(RunOnThread, TheContextThreadHasItsNameAndAnEightMebibyteStack) {
  const Observed seen = observeInside({"context-create", 8 * 1024 * 1024});
  EXPECT_EQ(seen.stack, 8'388'608u);
  EXPECT_EQ(seen.name, "context-create");
  EXPECT_NE(seen.id, std::this_thread::get_id());
}

TEST(RunOnThread, TheStackIsTheOneAskedForNotTheDefault) {
  pthread_attr_t defaults;
  pthread_attr_init(&defaults);
  std::size_t defaultStack = 0;
  pthread_attr_getstacksize(&defaults, &defaultStack);
  pthread_attr_destroy(&defaults);
  // Eight mebibytes is also a common default on Linux, so the test above could pass with the
  // option ignored. Twice the default cannot.
  const std::size_t asked = defaultStack * 2;
  EXPECT_EQ(observeInside({"twice", asked}).stack, asked);
}

TEST(RunOnThread, AStackTheSystemRefusesIsAnErrorAndTheBodyNeverRuns) {
  bool ran = false;
  // One byte is below the system's minimum stack size, so creation fails with EINVAL before any
  // thread exists to run the body.
  const auto error = runOnThread({"tiny", 1}, [&ran] { ran = true; });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, EINVAL);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace mirzu::lib
