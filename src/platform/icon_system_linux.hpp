#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/icon_system.hpp"

namespace mirzu::platform {

// An icon group compiled into the executable: the bytes of an icon file under a resource id.
struct IconGroupResource {
  std::uint16_t id = 0;
  std::span<const std::uint8_t> iconFile;
};

// The executable's icon groups (generated from the icon set at build time).
std::span<const IconGroupResource> embeddedIconGroups();

// The icon services over the given icon groups. `iconSide` is what the icon metrics report; the
// desktop has no per-user icon size here, so the platform's default passes 32.
std::unique_ptr<IconSystem> makeEmbeddedIconSystem(std::span<const IconGroupResource> groups,
                                                   int iconSide);

}  // namespace mirzu::platform
