import { useCallback, useLayoutEffect, useState } from "react";

import { applyTheme, otherTheme, readStoredTheme, type Theme } from "./theme";

export function useTheme(): [Theme, () => void] {
  const [theme, setTheme] = useState<Theme>(readStoredTheme);

  // Before paint, so a changed theme and its colours arrive in the same frame.
  useLayoutEffect(() => {
    applyTheme(theme);
  }, [theme]);

  // From the latest theme, so two quick presses end where they began.
  const toggle = useCallback(() => setTheme(otherTheme), []);
  return [theme, toggle];
}
