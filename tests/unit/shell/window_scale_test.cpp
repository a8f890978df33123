/*
 * Checks how a window's configured sizes follow the page scale and are held to the screen's work
 * area. Each case turns the resulting WindowSizes into one line of text, so a failure shows all
 * six values at once.
 */
#include "shell/window_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace mirzu::shell {
namespace {

// Leaves the maximum unset, which describe prints as "-"; the limits test fills it in.
config::WindowConfig mainWindow() {
  config::WindowConfig config;
  config.width = 1100;
  config.height = 700;
  config.minWidth = 760;
  config.minHeight = 480;
  return config;
}

std::string describe(const WindowSizes& s) {
  const auto limit = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("-"); };
  return std::to_string(s.width) + "x" + std::to_string(s.height) + " min " + limit(s.minWidth) +
         "x" + limit(s.minHeight) + " max " + limit(s.maxWidth) + "x" + limit(s.maxHeight);
}

// The name becomes part of the test's name, where GoogleTest accepts letters, digits and
// underscores but no spaces.
struct Case {
  const char* name;
  double scale;
  std::optional<WorkArea> workArea;
  const char* expected;
};

class ScaledWindowSizes : public ::testing::TestWithParam<Case> {};

TEST_P(ScaledWindowSizes, FollowThePageScale) {
  EXPECT_EQ(describe(scaledWindowSizes(mainWindow(), GetParam().scale, GetParam().workArea)),
            GetParam().expected);
}

// Scales of 1 or less, and NaN, leave the configuration as it is. Above 1 each size is multiplied
// and then held to the work area: at 2.0 on 1366x768 the minimum 760x480 grows to 1520x960 and is
// cut to 1366x768.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, ScaledWindowSizes,
    ::testing::Values(
        Case{"Unscaled", 1.0, WorkArea{1920, 1080}, "1100x700 min 760x480 max -x-"},
        // Unscaled, the configuration stands even on a screen smaller than it.
        Case{"UnscaledOnASmallScreen", 1.0, WorkArea{700, 400}, "1100x700 min 760x480 max -x-"},
        Case{"SmallerTextKeepsTheSizes", 0.8, WorkArea{1920, 1080}, "1100x700 min 760x480 max -x-"},
        Case{"NoSensibleScale", std::numeric_limits<double>::quiet_NaN(), std::nullopt,
             "1100x700 min 760x480 max -x-"},
        Case{"OneAndAHalf", 1.5, WorkArea{1920, 1080}, "1650x1050 min 1140x720 max -x-"},
        // The default would not fit: it takes the work area's height, the minimum still grows.
        Case{"DefaultBoundByTheWorkArea", 1.5, WorkArea{1920, 1000},
             "1650x1000 min 1140x720 max -x-"},
        // Fractions round up: 760 x 1.25 = 950, 480 x 1.25 = 600, 1100 x 1.25 = 1375, 875.
        Case{"RoundsUp", 1.25, WorkArea{1920, 1080}, "1375x875 min 950x600 max -x-"},
        Case{"UnboundWithoutAWorkArea", 2.0, std::nullopt, "2200x1400 min 1520x960 max -x-"},
        // Even the minimum cannot be larger than the screen.
        Case{"MinimumBoundByTheWorkArea", 2.0, WorkArea{1366, 768},
             "1366x768 min 1366x768 max -x-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScaledWindowSizesLimits, ScalesAMaximumWithTheRest) {
  config::WindowConfig config = mainWindow();
  config.maxWidth = 1200;
  config.maxHeight = 800;
  // All pairs grow by the same factor: 1100 x 1.5 = 1650, 760 x 1.5 = 1140 and 1200 x 1.5 = 1800.
  EXPECT_EQ(describe(scaledWindowSizes(config, 1.5, WorkArea{4000, 4000})),
            "1650x1050 min 1140x720 max 1800x1200");
  // Without a minimum none is made up. The work area cuts the size from 1650x1050 to 1000x900 but
  // leaves the maximum at 1800x1200.
  config.minWidth.reset();
  config.minHeight.reset();
  EXPECT_EQ(describe(scaledWindowSizes(config, 1.5, WorkArea{1000, 900})),
            "1000x900 min -x- max 1800x1200");
}

}  // namespace
}  // namespace mirzu::shell
