import path from "node:path";
import { fileURLToPath } from "node:url";

import { defineConfig } from "vite";

// The component gallery is a development page: it builds on its own, never into the shipped assets.
// Browse it with `npx vite -c gallery/vite.config.ts` (from web/) at http://127.0.0.1:1421/.
const here = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  root: here,
  base: "./",
  build: {
    outDir: process.env.GALLERY_OUT_DIR ?? path.join(here, "dist"),
    emptyOutDir: true,
    target: "es2022",
    cssTarget: ["chrome111", "safari16.4"],
    // one sheet for both pages, in import order: the shipped sheet, then the gallery layout
    cssCodeSplit: false,
    rollupOptions: {
      input: {
        index: path.join(here, "index.html"),
        probe: path.join(here, "probe.html"),
      },
    },
  },
  server: { port: 1421, strictPort: true, host: "127.0.0.1" },
});
