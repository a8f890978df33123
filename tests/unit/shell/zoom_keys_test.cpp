#include "shell/win32/zoom_keys.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace mirzu::shell::win32 {
namespace {

TEST(ZoomKeys, AreCtrlPlusMinusAndZeroOnBothKeyboards) {
  EXPECT_EQ(zoomKeyOf(0xBB), ZoomKey::In);
  EXPECT_EQ(zoomKeyOf(0x6B), ZoomKey::In);
  EXPECT_EQ(zoomKeyOf(0xBD), ZoomKey::Out);
  EXPECT_EQ(zoomKeyOf(0x6D), ZoomKey::Out);
  EXPECT_EQ(zoomKeyOf(0x30), ZoomKey::Reset);
  EXPECT_EQ(zoomKeyOf(0x60), ZoomKey::Reset);
  // Ctrl+P, Ctrl+R, Ctrl+1 and F5 are no zoom keys.
  for (const unsigned other : {0x50u, 0x52u, 0x31u, 0x74u})
    EXPECT_EQ(zoomKeyOf(other), std::nullopt) << other;
}

TEST(ZoomKeys, StepAlongTheLadderAndStopAtItsEnds) {
  struct Case {
    double from;
    ZoomKey key;
    double to;
  };
  // A factor between steps moves to the nearest step in the key's direction: 1.7 goes to 1.75 or
  // 1.5. One a hair off a step counts as that step, so 1.0999 goes on to 1.25 and not to 1.1.
  const Case cases[] = {
      {1.0, ZoomKey::In, 1.1},    {1.0, ZoomKey::Out, 0.9},    {1.1, ZoomKey::In, 1.25},
      {0.9, ZoomKey::Out, 0.8},   {5.0, ZoomKey::In, 5.0},     {0.25, ZoomKey::Out, 0.25},
      {1.7, ZoomKey::In, 1.75},   {1.7, ZoomKey::Out, 1.5},    {1.0999, ZoomKey::In, 1.25},
      {2.5, ZoomKey::Reset, 1.0}, {0.33, ZoomKey::Reset, 1.0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(zoomedFactor(c.from, c.key), c.to) << c.from << " " << static_cast<int>(c.key);
}

}  // namespace
}  // namespace mirzu::shell::win32
