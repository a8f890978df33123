/*
 * Pins the compiled grant table entry by entry and in order, so a grant added, dropped or widened
 * fails here.
 */
#include "permissions/grant_table.hpp"

#include <gtest/gtest.h>

namespace mirzu::permissions {
namespace {

TEST(CompiledGrantTable, GrantsExactlyTheFourTitleBarOperationsToLocalMain) {
  const GrantTable table = compiledGrantTable();
  // Fatal on a mismatch, since the loop below indexes four entries.
  ASSERT_EQ(table.entries.size(), 4u);
  const WindowOp expected[] = {WindowOp::Minimize, WindowOp::ToggleMaximize, WindowOp::Close,
                               WindowOp::BeginDrag};
  for (std::size_t i = 0; i < 4; ++i) {
    const GrantEntry& entry = table.entries[i];
    EXPECT_EQ(entry.op, expected[i]);
    ASSERT_EQ(entry.grants.size(), 1u);
    const Grant& grant = entry.grants[0];
    EXPECT_EQ(grant.origin, OriginKind::Local);
    // The grant names no remote address, in keeping with its local origin.
    EXPECT_TRUE(grant.remoteUrlPattern.empty());
    ASSERT_EQ(grant.windowLabels.size(), 1u);
    EXPECT_EQ(grant.windowLabels[0], "main");
    EXPECT_TRUE(grant.webviewLabels.empty());
  }
}

}  // namespace
}  // namespace mirzu::permissions
