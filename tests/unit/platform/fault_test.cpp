/*
 * Checks the wording of a fault report, the reading of a thread's name, and that a reported fault
 * ends the process with both in its output. That last check needs a death test, because the
 * process does not survive it.
 */
#include "platform/fault.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fail_fast_exit.hpp"
#include "platform/thread_name.hpp"

namespace mirzu::platform {
namespace {

TEST(FormatFaultReport, NamesThreadPositionAndMessage) {
  EXPECT_EQ(formatFaultReport("main", "/elsewhere/a.cpp", 12, "broken"),
            "fault in thread 'main' at /elsewhere/a.cpp:12: broken\n");
  // A path under the source directory is shortened to its part below it, while the one above lies
  // outside and stays whole.
  EXPECT_EQ(formatFaultReport("ctx", MIRZU_SOURCE_DIR "/src/config/x.cpp", 3, ""),
            "fault in thread 'ctx' at src/config/x.cpp:3: \n");
}

TEST(CurrentThreadName, ReadsTheSystemsName) {
  std::string seen;
  // A thread of its own takes the name, so the test runner's thread keeps the one it has.
  std::thread worker([&] {
    setCurrentThreadName("named-worker");
    seen = currentThreadName();
  });
  worker.join();
  EXPECT_EQ(seen, "named-worker");
}

TEST(ReportFaultDeathTest, ReportsThenFailsFast) {
  EXPECT_EXIT(
      {
        std::thread worker([] {
          setCurrentThreadName("context-build");
          reportFault("unreadable version \"x\"");
        });
        worker.join();
      },
      mirzu::testing::endedByFailFast(),
      mirzu::testing::isFaultReport("tests/unit/platform/fault_test.cpp",
                                    "unreadable version \"x\"", "context-build"));
}

}  // namespace
}  // namespace mirzu::platform
