import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";

// Completed as the shell completes it, for the test document's own origin.
const source = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), "window_state.js"), "utf8").replace(
  "__MIRZU_APP_ORIGINS__",
  JSON.stringify(location.origin),
);

// The questions the script asked, each answered when the test says.
interface Question {
  url: string;
  init: RequestInit | undefined;
  answer(response: Response): void;
  refuse(): void;
}

function start() {
  const questions: Question[] = [];
  const heard: unknown[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(
      (url: string, init?: RequestInit) =>
        new Promise<Response>((resolve, reject) =>
          questions.push({ url, init, answer: resolve, refuse: () => reject(new TypeError("refused")) }),
        ),
    ),
  );
  const listener = (event: Event) => heard.push((event as CustomEvent).detail);
  window.addEventListener("mirzu:window-state", listener);
  new Function(source)();
  const stop = () => window.removeEventListener("mirzu:window-state", listener);
  return { questions, heard, stop };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => vi.unstubAllGlobals());

describe("the window-state questions", () => {
  it("asks from the load on, tells the page each answer and asks again from it", async () => {
    const { questions, heard, stop } = start();
    await settle();
    expect(questions).toHaveLength(0);
    window.dispatchEvent(new Event("load"));
    expect(questions.map((q) => q.url)).toEqual(["mirzu-window-state://normal"]);
    // Never from a cache: the same question may get another answer later.
    expect(questions[0].init).toEqual({ cache: "no-store" });

    for (const [answer, next] of [
      ["maximized", "mirzu-window-state://maximized"],
      ["normal", "mirzu-window-state://normal"],
      ["maximized", "mirzu-window-state://maximized"],
    ] as const) {
      questions.at(-1)!.answer(new Response(answer));
      await vi.waitFor(() => expect(questions.at(-1)!.url).toBe(next));
    }
    expect(heard).toEqual([{ maximized: true }, { maximized: false }, { maximized: true }]);
    expect(questions).toHaveLength(4);
    stop();
  });

  it.each([
    ["a refused question", (q: Question) => q.refuse()],
    ["a failed answer", (q: Question) => q.answer(new Response("maximized", { status: 500 }))],
    ["an answer that is no state", (q: Question) => q.answer(new Response("fullscreen"))],
  ])("stops at %s and tells the page nothing", async (_, end) => {
    const { questions, heard, stop } = start();
    window.dispatchEvent(new Event("load"));
    end(questions[0]);
    await settle();
    await settle();
    expect(questions).toHaveLength(1);
    expect(heard).toEqual([]);
    stop();
  });
});
