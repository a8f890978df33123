/*
 * Checks the readers that return a value directly and end the process when the text cannot be
 * read. Good input is compared in the same process; bad input runs in a death test, which looks at
 * both the way the process ends and the report it leaves.
 */
#include "config/read_or_fault.hpp"

#include <gtest/gtest.h>

#include "fail_fast_exit.hpp"

namespace mirzu::config {
namespace {

TEST(ReadVersionOrFault, ReadsAGoodVersion) {
  EXPECT_EQ(readVersionOrFault("0.1.0"), (Version{0, 1, 0, "", ""}));
}

TEST(ReadUrlOrFault, ReadsAGoodAddress) {
  EXPECT_EQ(readUrlOrFault("http://localhost:1420/").text, "http://localhost:1420/");
}

// EXPECT_EXIT runs each call in a child process, so the test program outlives the failure. The
// expected report names this test file, which means the location is that of the caller and not of
// the header.
TEST(ConstructionFaultDeathTest, AnUnreadableValueIsReportedThenFailsFast) {
  EXPECT_EXIT(readVersionOrFault("0.1"), mirzu::testing::endedByFailFast(),
              mirzu::testing::isFaultReport("tests/unit/config/read_or_fault_test.cpp",
                                            "unreadable version \"0.1\": not a semantic version"));
  // The address is well formed except for its port: 99999 is above 65535, the largest port number.
  EXPECT_EXIT(readUrlOrFault("http://localhost:99999/"), mirzu::testing::endedByFailFast(),
              mirzu::testing::isFaultReport(
                  "tests/unit/config/read_or_fault_test.cpp",
                  "unreadable development server address \"http://localhost:99999/\": not a URL"));
}

}  // namespace
}  // namespace mirzu::config
