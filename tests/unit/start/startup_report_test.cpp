#include "start/startup_report.hpp"

#include <gtest/gtest.h>

#include "fail_fast_exit.hpp"

namespace mirzu::start {
namespace {

TEST(StartupReport, FixedTextSeparatorReason) {
  EXPECT_EQ(startupReport(kStartFailure, "cannot open display: :99"),
            "Mirzu could not start: cannot open display: :99");
  EXPECT_EQ(startupReport(kThreadFailure, "Resource temporarily unavailable"),
            "unable to create thread with 8MiB stack: Resource temporarily unavailable");
  EXPECT_EQ(startupReport(kSetupFailure, "the web view could not be created"),
            "Failed to setup app: the web view could not be created");
}

TEST(FailStartupDeathTest, ReportsOnStandardErrorAndEndsAbnormally) {
  EXPECT_EXIT(failStartup(kStartFailure, "cannot open display: :99"),
              mirzu::testing::endedByFailFast(),
              ::testing::StartsWith("Mirzu could not start: cannot open display: :99\n"));
}

}  // namespace
}  // namespace mirzu::start
