// The shipped sheet first, then the gallery's own layout on top of it.
import "../styles/index.css";
import "./gallery.css";

// Gallery behaviour: the theme switch, the narrow-viewport sidebar and a floating window on the layer.
const root = document.documentElement;

function setTheme(theme: string | null): void {
  if (theme === "dark") root.setAttribute("data-theme", "dark");
  else root.removeAttribute("data-theme");
}

// ?theme=dark opens the gallery in the dark theme (for screenshots and links).
setTheme(new URLSearchParams(location.search).get("theme"));

document.getElementById("theme")!.addEventListener("click", () => {
  setTheme(root.getAttribute("data-theme") === "dark" ? null : "dark");
});

document.getElementById("open-sidebar")!.addEventListener("click", () => {
  document.getElementById("sidebar")!.classList.toggle("open");
});

function floatingWindow(): HTMLElement {
  const layer = document.createElement("div");
  layer.id = "windows";
  layer.innerHTML = `
    <div class="win focused" style="left: 120px; top: 90px; width: 420px; height: 260px">
      <span class="corners"></span>
      <div class="win-bar">
        <span class="title">Floating <small>on the window layer</small></span>
        <button type="button" data-act="minimize" aria-label="Minimize">—</button>
        <button type="button" data-act="maximize" aria-label="Maximize">□</button>
        <button type="button" data-act="close" aria-label="Close">×</button>
      </div>
      <div class="win-body ui-pane">
        <span class="ui-meta">The layer ends 40px above the bottom edge and passes clicks through.</span>
      </div>
    </div>`;
  const win = layer.querySelector<HTMLElement>(".win")!;
  layer.addEventListener("click", (event) => {
    const act = (event.target as HTMLElement).closest("button")?.dataset.act;
    if (act === "maximize") win.classList.toggle("maximized");
    if (act === "minimize") win.classList.add("minimized");
    if (act === "close") layer.remove();
  });
  return layer;
}

document.getElementById("float-window")!.addEventListener("click", () => {
  const existing = document.getElementById("windows");
  if (existing) {
    existing.querySelector(".win")?.classList.remove("minimized");
    return;
  }
  document.body.append(floatingWindow());
});
