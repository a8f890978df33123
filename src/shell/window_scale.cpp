/*
 * Turns the configured sizes into whole pixels for a page drawn larger. The scale and the work
 * area are settled first, then the limits, and the default size last, because it is fitted between
 * limits already scaled.
 */
#include "shell/window_scale.hpp"

#include <algorithm>
#include <cmath>

namespace mirzu::shell {

namespace {

// Rounded up, so the page never gets a fraction of a pixel less than it was made for.
int scaled(double size, double scale) {
  // The small slack absorbs floating-point noise: 100 * 1.1 comes out just above 110 and would
  // otherwise round up to 111.
  return static_cast<int>(std::ceil(size * scale - 1e-9));
}

std::optional<int> scaledLimit(const std::optional<double>& size, double scale,
                               std::optional<int> bound) {
  if (!size) return std::nullopt;
  const int value = scaled(*size, scale);
  return bound ? std::min(value, *bound) : value;
}

}  // namespace

WindowSizes scaledWindowSizes(const config::WindowConfig& config, double pageScale,
                              std::optional<WorkArea> workArea) {
  // NaN, infinity and anything up to 1 become exactly 1, so the sizes never shrink.
  const double scale = std::isfinite(pageScale) && pageScale > 1.0 ? pageScale : 1.0;
  // A width of 0 or less counts as unknown and sets no bound.
  const std::optional<int> boundWidth =
      workArea && workArea->width > 0 ? std::optional<int>(workArea->width) : std::nullopt;
  const std::optional<int> boundHeight =
      workArea && workArea->height > 0 ? std::optional<int>(workArea->height) : std::nullopt;

  // Unscaled, the configuration stands exactly as written.
  const bool grows = scale > 1.0;
  WindowSizes sizes;
  sizes.minWidth = scaledLimit(config.minWidth, scale, grows ? boundWidth : std::nullopt);
  sizes.minHeight = scaledLimit(config.minHeight, scale, grows ? boundHeight : std::nullopt);
  sizes.maxWidth = scaledLimit(config.maxWidth, scale, std::nullopt);
  sizes.maxHeight = scaledLimit(config.maxHeight, scale, std::nullopt);
  if (!grows) {
    sizes.width = scaled(config.width, 1.0);
    sizes.height = scaled(config.height, 1.0);
    return sizes;
  }

  // The minimum is applied last and so wins over the maximum. It was itself capped to the work
  // area above, so raising to it cannot pass the bound. At scale 1.5 with 1000 available, a width
  // of 800 wants 1200 and gets 1000.
  const auto fit = [](int wanted, std::optional<int> bound, std::optional<int> least,
                      std::optional<int> most) {
    int size = bound ? std::min(wanted, *bound) : wanted;
    if (most) size = std::min(size, *most);
    if (least) size = std::max(size, *least);
    return size;
  };
  sizes.width = fit(scaled(config.width, scale), boundWidth, sizes.minWidth, sizes.maxWidth);
  sizes.height = fit(scaled(config.height, scale), boundHeight, sizes.minHeight, sizes.maxHeight);
  return sizes;
}

}  // namespace mirzu::shell
