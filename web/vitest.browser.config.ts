import { defineConfig } from "vitest/config";

// Browser suites: real Chromium (Debian's) against the embedded assets served by build/serve-assets.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.test.ts"],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: true,
    maxWorkers: 4,
  },
});
