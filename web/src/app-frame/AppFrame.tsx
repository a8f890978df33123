import { useEffect, type CSSProperties, type ReactNode } from "react";

import type { WindowControls } from "../shell-api";
import { StatusBar } from "./StatusBar";
import { cycleTabWithin } from "./tab-cycle";
import type { StatusEntry } from "./types";
import { WindowButtons } from "./WindowButtons";

export interface AppFrameProps {
  name: string;
  role: number;
  controls?: WindowControls;
  status: readonly StatusEntry[];
  children?: ReactNode;
}

export function AppFrame({ name, role, controls, status, children }: AppFrameProps) {
  const style = { "--role": `var(--role-${role})` } as CSSProperties;
  // The frame is the whole window, so its Tab order goes round, as a desktop window's does.
  useEffect(() => cycleTabWithin(document), []);
  return (
    <div className="ql-app" style={style}>
      {/* The shell's drag script moves the window on presses that land on a marked
          element itself: the bar's background and the spacer. The app id takes no
          pointer events, so presses on it land on the bar. */}
      <header className="ql-bar" data-drag-region="true">
        <span className="ql-appid">
          <i className="ql-role" />
          {name}
        </span>
        <span className="ql-space" data-drag-region="true" />
        {controls && <WindowButtons controls={controls} />}
      </header>
      {children}
      <StatusBar entries={status} />
    </div>
  );
}
