// The drag region: a press on an element the page marks with data-drag-region moves the window
// (single press) or asks for the title bar's double-press maximize. Runs at document start in
// every frame, after the bridge, and listens in the capture phase on the window so that it sees
// a press before any listener of the page.
(() => {
  "use strict";
  // Only in a document of the app's own origins: a page of any other is not the app's.
  const appOrigins = __MIRZU_APP_ORIGINS__;
  if (!appOrigins.split(" ").includes(location.protocol + "//" + location.host)) return;
  const marker = "data-drag-region";
  const interactiveTags = new Set(["A", "BUTTON", "INPUT", "SELECT", "TEXTAREA", "LABEL", "SUMMARY"]);
  const interactiveRoles = new Set([
    "button", "link", "menuitem", "tab", "checkbox", "radio", "switch", "option",
  ]);
  const HTMLElementType = window.HTMLElement;

  const isInteractive = (element) => {
    if (interactiveTags.has(element.tagName)) return true;
    const editable = element.getAttribute("contenteditable");
    if (editable !== null && editable !== "false") return true;
    const tabindex = element.getAttribute("tabindex");
    if (tabindex !== null && tabindex !== "-1") return true;
    const role = element.getAttribute("role");
    return role !== null && interactiveRoles.has(role);
  };

  // Walks the press's path from its target outward; true when the press starts a drag.
  const startsDrag = (path) => {
    const target = path[0];
    for (const node of path) {
      if (!(node instanceof HTMLElementType)) continue;
      const value = node.getAttribute(marker);
      if (value === null) {
        if (isInteractive(node)) return false;
        continue;
      }
      if (value === "false") return false;
      if (value === "deep") return true;
      if (value === "" || value === "true") return node === target;
    }
    return false;
  };

  window.addEventListener(
    "mousedown",
    (event) => {
      if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2)) return;
      if (!startsDrag(event.composedPath())) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      const bridge = window.__mirzuBridge;
      if (!bridge) return;
      const command = event.detail === 1 ? "window|start_dragging" : "window|internal_toggle_maximize";
      // Nobody waits for the answer; a refusal shows nothing.
      bridge.invoke(command).catch(() => {});
    },
    true,
  );
})();
