import { defineConfig } from "vitest/config";

import { browserWorkers, slowness } from "./e2e/support/cores";

// Browser suites: real Chromium (Debian's) against the embedded assets served by build/serve-assets,
// as many at once as the cores allow.
export default defineConfig({
  test: {
    environment: "node",
    include: ["e2e/**/*.test.ts"],
    testTimeout: 60_000 * slowness,
    hookTimeout: 60_000 * slowness,
    fileParallelism: browserWorkers > 1,
    maxWorkers: browserWorkers,
  },
});
