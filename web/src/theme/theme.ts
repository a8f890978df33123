export type Theme = "paper" | "dark";

export const THEME_KEY = "quenlo.theme";

// Anything but exactly "dark" reads as paper, and so does storage that refuses access.
export function readStoredTheme(): Theme {
  try {
    return localStorage.getItem(THEME_KEY) === "dark" ? "dark" : "paper";
  } catch {
    return "paper";
  }
}

// The attribute first, so the page turns even when storage then fails. Storage is
// written every time, which also replaces any stray stored text after a start.
export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  if (theme === "dark") root.setAttribute("data-theme", "dark");
  else root.removeAttribute("data-theme");
  try {
    localStorage.setItem(THEME_KEY, theme);
  } catch {
    // Not remembered this time; the theme still holds for this run.
  }
}

export function otherTheme(theme: Theme): Theme {
  return theme === "dark" ? "paper" : "dark";
}
