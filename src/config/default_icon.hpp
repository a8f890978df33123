#pragma once

#include <optional>

#include "config/context.hpp"
#include "platform/icon_system.hpp"
#include "platform/system_error.hpp"

namespace mirzu::config {

// Reads the application's icon group at the system's standard icon size as an RGBA image, through
// the given services; the failure says which step gave up.
std::expected<RgbaImage, platform::SystemError> readApplicationIcon(
    const platform::IconSystem& system);

// The window icon the shell uses: the above over this platform's services. Any failure gives no
// icon, silently: a missing icon never stops start-up.
std::optional<RgbaImage> loadDefaultWindowIcon();

}  // namespace mirzu::config
