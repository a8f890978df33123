#include "permissions/grant_table.hpp"

namespace mirzu::permissions {

namespace {

constexpr std::string_view kMainWindow[] = {"main"};

// Local content in the window "main"; no web-view patterns, no scope.
constexpr Grant kLocalMainWindow[] = {
    {.origin = OriginKind::Local,
     .remoteUrlPattern = {},
     .windowLabels = kMainWindow,
     .webviewLabels = {}},
};

// Exactly the four operations the title bar needs; the double-press maximize is left out on
// purpose.
constexpr GrantEntry kEntries[] = {
    {WindowOp::Minimize, kLocalMainWindow},
    {WindowOp::ToggleMaximize, kLocalMainWindow},
    {WindowOp::Close, kLocalMainWindow},
    {WindowOp::BeginDrag, kLocalMainWindow},
};

}  // namespace

GrantTable compiledGrantTable() {
  return GrantTable{kEntries};
}

}  // namespace mirzu::permissions
