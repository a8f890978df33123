// @vitest-environment node
import path from "node:path";
import { fileURLToPath } from "node:url";

import { build, type Rolldown } from "vite";
import { beforeAll, describe, expect, it } from "vitest";

const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

// Builds the front end in memory (nothing written) and returns the document.
async function buildDocument(): Promise<string> {
  const result = await build({ root: webDir, logLevel: "silent", build: { write: false } });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  for (const output of outputs) {
    for (const file of output.output) {
      if (file.fileName === "index.html" && file.type === "asset") return String(file.source);
    }
  }
  throw new Error("the build produced no index.html");
}

const INLINE =
  'try{if(localStorage.getItem("quenlo.theme")==="dark")document.documentElement.dataset.theme="dark"}catch{}';

describe("the built document", () => {
  let html = "";
  beforeAll(async () => {
    html = await buildDocument();
  }, 60_000);

  it("is exactly the shell document, 741 bytes with 8-character asset hashes", () => {
    const normalized = html
      .replace(/\/assets\/index-[A-Za-z0-9_-]{8}\.js/, "/assets/index-JSHASH00.js")
      .replace(/\/assets\/index-[A-Za-z0-9_-]{8}\.css/, "/assets/index-CSSHASH0.css")
      .replace(/-wght-normal-[A-Za-z0-9_-]{8}\.woff2/g, "-wght-normal-FONTHASH.woff2");
    expect(normalized).toBe(
      [
        "<!doctype html>",
        '<html lang="en">',
        "<head>",
        '  <meta charset="utf-8" />',
        '  <meta name="viewport" content="width=device-width, initial-scale=1" />',
        "  <title>Mirzu</title>",
        '  <link rel="preload" href="/assets/inter-latin-wght-normal-FONTHASH.woff2" as="font" type="font/woff2" crossorigin />',
        '  <link rel="preload" href="/assets/jetbrains-mono-latin-wght-normal-FONTHASH.woff2" as="font" type="font/woff2" crossorigin />',
        `  <script>${INLINE}</script>`,
        '  <script type="module" crossorigin src="/assets/index-JSHASH00.js"></script>',
        '  <link rel="stylesheet" crossorigin href="/assets/index-CSSHASH0.css">',
        "</head>",
        "<body>",
        '  <div id="root"></div>',
        "</body>",
        "</html>",
        "",
      ].join("\n"),
    );
    expect(Buffer.byteLength(html, "utf8")).toBe(741);
  });

  it('applies only an exact stored "dark" and swallows storage errors', () => {
    const script = /<script>(.*?)<\/script>/.exec(html)![1]!;
    const run = (getItem: () => string | null) => {
      const attributes: Record<string, string> = {};
      const documentElement = {
        dataset: {
          set theme(value: string) {
            attributes["data-theme"] = value;
          },
        },
      };
      new Function("localStorage", "document", script)({ getItem }, { documentElement });
      return attributes["data-theme"];
    };
    expect(run(() => "dark")).toBe("dark");
    for (const value of ["Dark", " dark", "dark ", "paper", "", null]) expect(run(() => value)).toBeUndefined();
    expect(
      run(() => {
        throw new Error("denied");
      }),
    ).toBeUndefined();
  });
});
