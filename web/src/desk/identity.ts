import type { FrameSpec } from "./types";

export function identityOf(spec: Pick<FrameSpec, "kind" | "key">): string {
  return `${spec.kind}|${spec.key ?? ""}`;
}

export function kindOf(identity: string): string {
  const bar = identity.indexOf("|");
  return bar < 0 ? identity : identity.slice(0, bar);
}

export type ContentTransition = "keep" | "recal" | "swap";

// How a frame showing `shownId` moves to content of identity `nextId`:
// same identity keeps the frame calm, same kind recalibrates, another kind swaps.
export function transitionFor(shownId: string, nextId: string): ContentTransition {
  if (shownId === nextId) return "keep";
  return kindOf(shownId) === kindOf(nextId) ? "recal" : "swap";
}
