import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { defineConfig } from "vite";

const here = path.dirname(fileURLToPath(import.meta.url));
const projectRoot = path.dirname(here);
const configFile = path.join(projectRoot, "src", "config", "mirzu.config.json");

const isWithin = (folder: string, inner: string) => {
  const relative = path.relative(folder, inner);
  return !relative.startsWith("..") && !path.isAbsolute(relative);
};

// The output folder is the host configuration's build.frontendDist, relative to the
// configuration's own folder. Vite empties it before each build, so it must be a folder of its own
// inside the project that holds neither these sources nor the configuration.
function frontendDist(): string {
  const config = JSON.parse(readFileSync(configFile, "utf8")) as { build?: { frontendDist?: unknown } };
  const dist = config.build?.frontendDist;
  if (typeof dist !== "string") throw new Error(`${configFile}: build.frontendDist: expected a string`);
  const folder = path.resolve(path.dirname(configFile), dist);
  if (
    !isWithin(projectRoot, folder) ||
    folder === projectRoot ||
    isWithin(folder, here) ||
    isWithin(folder, path.dirname(configFile))
  ) {
    throw new Error(`${configFile}: build.frontendDist: "${dist}" is not a folder of its own inside the project`);
  }
  return folder;
}

export default defineConfig({
  root: ".",
  base: "/",
  build: {
    outDir: frontendDist(),
    emptyOutDir: true,
    modulePreload: false,
    target: "es2022",
    // The web views are current Chromium and WebKit: keep the sheet's oklch colours and range media
    // queries as written, without the fallback copies the minifier adds for older engines.
    cssTarget: ["chrome111", "safari16.4"],
  },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
});
