/*
 * Reads a page's command string: one function looks up the window operation it names, the other
 * tells area commands from application-level ones. Neither looks at any grant.
 */
#include "permissions/commands.hpp"

#include <array>
#include <utility>

namespace mirzu::permissions {

std::optional<WindowOp> operationOf(std::string_view command) {
  constexpr std::array<std::pair<std::string_view, WindowOp>, 5> kCommands{{
      {"window|minimize", WindowOp::Minimize},
      {"window|toggle_maximize", WindowOp::ToggleMaximize},
      {"window|close", WindowOp::Close},
      {"window|start_dragging", WindowOp::BeginDrag},
      {"window|internal_toggle_maximize", WindowOp::DoublePressMaximize},
  }};
  for (const auto& [name, op] : kCommands) {
    // The whole text must match, case included: "window|Close" names no operation.
    if (name == command) return op;
  }
  return std::nullopt;
}

bool isApplicationCommand(std::string_view command) {
  return command.find('|') == std::string_view::npos;
}

}  // namespace mirzu::permissions
