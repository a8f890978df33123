#include "shell/diagnostic_throttle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirzu::shell {
namespace {

using namespace std::chrono_literals;

TEST(DiagnosticThrottle, AFloodShowsTheFirstLinesThenOneSummaryPerSecond) {
  std::vector<std::string> out;
  std::chrono::steady_clock::time_point now{};
  {
    DiagnosticThrottle throttle([&](std::string_view line) { out.emplace_back(line); },
                                [&] { return now; }, 3);
    for (int i = 0; i < 1000; ++i) {
      throttle.line("dropped " + std::to_string(i));
      now += 1ms;  // 1000 lines over one second
    }
    // The next second: its own first lines, after the summary of the last one.
    throttle.line("late");
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0], "dropped 0");
    EXPECT_EQ(out[2], "dropped 2");
    EXPECT_NE(out[3].find("997 more"), std::string::npos) << out[3];
    EXPECT_EQ(out[4], "late");
    for (int i = 0; i < 10; ++i) throttle.line("again");
  }
  // What was held back at the end is still counted, once.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_NE(out[7].find("8 more"), std::string::npos) << out[7];
}

TEST(DiagnosticThrottle, AQuietStreamPassesUntouched) {
  std::vector<std::string> out;
  std::chrono::steady_clock::time_point now{};
  DiagnosticThrottle throttle([&](std::string_view line) { out.emplace_back(line); },
                              [&] { return now; }, 3);
  for (int i = 0; i < 20; ++i) {
    throttle.line("line");
    now += 400ms;
  }
  throttle.flush();
  EXPECT_EQ(out.size(), 20u);
}

}  // namespace
}  // namespace mirzu::shell
