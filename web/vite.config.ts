import { defineConfig } from "vite";

// The output directory is the one the host's configuration names ("../dist" beside src/config).
export default defineConfig({
  root: ".",
  base: "/",
  build: {
    outDir: "../src/dist",
    emptyOutDir: true,
    modulePreload: false,
    target: "es2022",
    // The web views are current Chromium and WebKit: keep the sheet's oklch colours and range media
    // queries as written, without the fallback copies the minifier adds for older engines.
    cssTarget: ["chrome111", "safari16.4"],
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
});
