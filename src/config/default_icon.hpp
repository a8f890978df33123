#pragma once

#include <optional>
#include <span>
#include <vector>

#include "config/context.hpp"
#include "platform/icon_system.hpp"
#include "platform/system_error.hpp"

namespace mirzu::config {

// Reads the application's icon group at the system's standard icon size as an RGBA image, through
// the given services; the failure says which step gave up.
std::expected<RgbaImage, platform::SystemError> readApplicationIcon(
    const platform::IconSystem& system);

// The same at a given square size (a side below 1 reads as the standard size).
std::expected<RgbaImage, platform::SystemError> readApplicationIcon(
    const platform::IconSystem& system, int side);

// The icon group at each of the given square sizes, in their order, for a window that hands the
// system several sizes to choose from; a size that cannot be read is left out.
std::vector<RgbaImage> readApplicationIcons(const platform::IconSystem& system,
                                            std::span<const int> sides);

// The above over this platform's services.
std::vector<RgbaImage> loadWindowIcons(std::span<const int> sides);

// The window icon the shell uses: the above over this platform's services. Any failure gives no
// icon, silently: a missing icon never stops start-up.
std::optional<RgbaImage> loadDefaultWindowIcon();

}  // namespace mirzu::config
