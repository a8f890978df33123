#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mirzu::platform {

// Makes the folder at the UTF-8 path `folder`, and every missing folder above it (on POSIX
// systems owner-only, and the named folder tightened when it was there already). Nothing when it
// is a folder now; otherwise the system's words for why it is not.
std::optional<std::string> makeFolders(std::string_view folder);

}  // namespace mirzu::platform
