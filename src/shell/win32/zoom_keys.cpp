#include "shell/win32/zoom_keys.hpp"

#include <array>
#include <ranges>

namespace mirzu::shell::win32 {
namespace {

// Virtual-key codes (winuser.h), spelled out so that this file needs no Windows header.
constexpr unsigned kPlus = 0xBB;      // VK_OEM_PLUS, the "=+" key
constexpr unsigned kMinus = 0xBD;     // VK_OEM_MINUS
constexpr unsigned kPadPlus = 0x6B;   // VK_ADD
constexpr unsigned kPadMinus = 0x6D;  // VK_SUBTRACT
constexpr unsigned kZero = 0x30;      // '0'
constexpr unsigned kPadZero = 0x60;   // VK_NUMPAD0

constexpr std::array<double, 17> kSteps = {0.25, 0.33, 0.5,  0.67, 0.75, 0.8, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0,  2.5,  3.0, 4.0, 5.0};
// A factor this close to a step is that step (the control may round what it was given).
constexpr double kSameStep = 0.005;

}  // namespace

std::optional<ZoomKey> zoomKeyOf(unsigned virtualKey) {
  switch (virtualKey) {
    case kPlus:
    case kPadPlus:
      return ZoomKey::In;
    case kMinus:
    case kPadMinus:
      return ZoomKey::Out;
    case kZero:
    case kPadZero:
      return ZoomKey::Reset;
    default:
      return std::nullopt;
  }
}

double zoomedFactor(double current, ZoomKey key) {
  switch (key) {
    case ZoomKey::Reset:
      return 1.0;
    case ZoomKey::In:
      for (const double step : kSteps)
        if (step > current + kSameStep) return step;
      return kSteps.back();
    case ZoomKey::Out:
      for (const double step : std::views::reverse(kSteps))
        if (step < current - kSameStep) return step;
      return kSteps.front();
  }
  return current;
}

}  // namespace mirzu::shell::win32
