#pragma once

#include <optional>
#include <string_view>

#include "permissions/grant_table.hpp"

namespace mirzu::permissions {

// The window operation a page command names ("window|minimize" and the like); none for any other
// command.
std::optional<WindowOp> operationOf(std::string_view command);

// Commands of the shell's built-in areas are "area|name"; one without "|" is application-level.
bool isApplicationCommand(std::string_view command);

}  // namespace mirzu::permissions
