#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/system_error.hpp"

namespace mirzu::platform {

// The resource id of the application's own icon group (the system's "application icon" id).
inline constexpr std::uint16_t kApplicationIconResource = 32512;

// The "not supported" failure as an HRESULT.
inline constexpr std::uint32_t kNotSupported = 0x80070032;

enum class SystemMetric { IconWidth, IconHeight };

// A device bitmap of a loaded icon; released when destroyed.
class Bitmap {
 public:
  virtual ~Bitmap() = default;
  // Writes the bitmap as a top-down image of `height` rows of `width` 32-bit pixels (blue, green,
  // red, alpha) into `out` (width * height * 4 bytes). Returns how many scan lines were copied.
  virtual std::uint32_t readTopDown32(std::uint32_t width, std::uint32_t height,
                                      std::span<std::uint8_t> out) const = 0;
};

// The parts of an icon. A monochrome icon has no colour bitmap.
struct IconParts {
  std::unique_ptr<Bitmap> colour;
  std::unique_ptr<Bitmap> mask;
};

// A loaded icon; released when destroyed.
class Icon {
 public:
  virtual ~Icon() = default;
  virtual std::expected<IconParts, SystemError> parts() const = 0;
};

// A loaded executable image and its resources.
class Module {
 public:
  virtual ~Module() = default;
  // Loads icon group `resourceId` at the given size in its own colours.
  virtual std::expected<std::unique_ptr<Icon>, SystemError> loadIcon(std::uint16_t resourceId,
                                                                     int width,
                                                                     int height) const = 0;
};

// The system services that reading the application's icon needs.
class IconSystem {
 public:
  virtual ~IconSystem() = default;
  virtual int metric(SystemMetric which) const = 0;
  virtual std::expected<std::unique_ptr<Module>, SystemError> ownModule() const = 0;
};

// This platform's services, over the executable's own resources.
std::unique_ptr<IconSystem> makeIconSystem();

}  // namespace mirzu::platform
