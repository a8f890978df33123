// A desktop window's Tab goes round its controls: past the last one it comes to the first, and
// Shift+Tab before the first to the last, with no stop on the document in between. Between the
// ends the engine's own order stands.
const CANDIDATES = "button, a[href], input, select, textarea, summary, [tabindex], [contenteditable]";

// The controls Tab can reach, in document order: out of inert frames, hidden ones and disabled ones.
export function tabStops(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(
    (element) =>
      element.tabIndex >= 0 &&
      !element.matches(":disabled") &&
      !element.closest("[inert]") &&
      (typeof element.checkVisibility !== "function" || element.checkVisibility({ visibilityProperty: true })),
  );
}

const follows = (element: Node, reference: Node) =>
  (reference.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 && !reference.contains(element);
const precedes = (element: Node, reference: Node) =>
  (reference.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING) !== 0;

// Where focus must go instead of the engine's step, or null when the engine's step stays inside the
// window. From the document itself (nothing focused) the engine already goes to an end.
export function wrapTarget(
  stops: readonly HTMLElement[],
  active: Element | null,
  backwards: boolean,
): HTMLElement | null {
  if (
    stops.length === 0 ||
    !active ||
    active === active.ownerDocument.body ||
    active === active.ownerDocument.documentElement
  ) {
    return null;
  }
  if (backwards) return stops.some((stop) => precedes(stop, active)) ? null : stops[stops.length - 1]!;
  return stops.some((stop) => follows(stop, active)) ? null : stops[0]!;
}

// Installs the wrap on a document; returns its removal.
export function cycleTabWithin(document: Document): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey || event.defaultPrevented) return;
    const target = wrapTarget(tabStops(document.body), document.activeElement, event.shiftKey);
    if (!target) return;
    event.preventDefault();
    target.focus();
  };
  document.addEventListener("keydown", onKeyDown);
  return () => document.removeEventListener("keydown", onKeyDown);
}
