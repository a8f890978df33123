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
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
});
