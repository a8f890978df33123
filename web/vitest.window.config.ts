import { defineConfig } from "vitest/config";

// Chromium's pictures of the states that the real window's visual checks (tests/e2e) compare with.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/window-references.ts"],
    testTimeout: 120_000,
    hookTimeout: 60_000,
  },
});
