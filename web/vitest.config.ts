import { defineConfig } from "vitest/config";

// Unit tests: jsdom, no browser. Browser suites live in e2e/ with their own config.
export default defineConfig({
  // The shell's injected scripts are tested from their own folder, outside this project.
  server: { fs: { allow: [".."] } },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx", "gallery/**/*.test.ts", "../src/shell/scripts/**/*.test.ts"],
  },
});
