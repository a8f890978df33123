export { THEME_KEY, readStoredTheme, type Theme } from "./theme";
export { useTheme } from "./useTheme";
export { ThemeSwitch } from "./ThemeSwitch";
