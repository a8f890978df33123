#pragma once

#include <span>
#include <string_view>

namespace mirzu::permissions {

enum class WindowOp { Minimize, ToggleMaximize, Close, BeginDrag, DoublePressMaximize };

enum class OriginKind { Local, Remote };

struct Grant {
  OriginKind origin = OriginKind::Local;
  std::string_view remoteUrlPattern;  // only for OriginKind::Remote
  std::span<const std::string_view> windowLabels;
  std::span<const std::string_view> webviewLabels;
};

struct GrantEntry {
  WindowOp op;
  std::span<const Grant> grants;
};

// Fixed at build time, read-only.
struct GrantTable {
  std::span<const GrantEntry> entries;
};

// The program's compiled permission set.
GrantTable compiledGrantTable();

}  // namespace mirzu::permissions
