import { useSyncExternalStore } from "react";

// The shell tells the page whether its window is maximized: it dispatches this event on the page's
// window, with `detail: { maximized: boolean }`, once the document has loaded and at every change
// of the window's state. Until the first one the window counts as not maximized.
export const WINDOW_STATE_EVENT = "mirzu:window-state";

export interface WindowStateSource {
  maximized(): boolean;
  subscribe(onChange: () => void): () => void;
}

// Listens from the moment it is made, so a notice sent before any component mounts is kept.
export function watchWindowState(target: EventTarget): WindowStateSource {
  let maximized = false;
  const listeners = new Set<() => void>();
  target.addEventListener(WINDOW_STATE_EVENT, (event) => {
    const detail = (event as CustomEvent<unknown>).detail as { maximized?: unknown } | null | undefined;
    if (typeof detail?.maximized !== "boolean" || detail.maximized === maximized) return;
    maximized = detail.maximized;
    for (const listener of listeners) listener();
  });
  return {
    maximized: () => maximized,
    subscribe(onChange) {
      listeners.add(onChange);
      return () => listeners.delete(onChange);
    },
  };
}

// Made once when the bundle is evaluated, like the window controls.
export const windowState: WindowStateSource = watchWindowState(globalThis);

export function useMaximized(source: WindowStateSource = windowState): boolean {
  return useSyncExternalStore(source.subscribe, source.maximized);
}
