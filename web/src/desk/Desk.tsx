import { useLayoutEffect } from "react";

import { DeskFrame } from "./DeskFrame";
import { DESK_GAP, type Layout } from "./types";
import { useDeskSize } from "./useDeskSize";

// `onLaidOut` is called in the commit that first gives the desk its size and so its frames,
// before that commit is painted (and again only if the callback itself changes).
export function Desk({ layout, onLaidOut }: { layout: Layout; onLaidOut?: () => void }) {
  const { ref, size, still } = useDeskSize();
  // Called afresh at every rendering; without a size yet there are no frames.
  const slots = size ? Object.entries(layout(size[0], size[1], DESK_GAP)) : [];
  const laidOut = size !== null;
  useLayoutEffect(() => {
    if (laidOut) onLaidOut?.();
  }, [laidOut, onLaidOut]);
  return (
    // The desk is the window's content proper: its main landmark, so every frame lies in one.
    <main className="ql-deskwrap">
      {/* The still state only switches the frames' transitions; the shell's first-frame count
          need not wait for it to end. */}
      <div ref={ref} className={still ? "ql-desk ql-still" : "ql-desk"} data-paints-nothing="ql-still">
        {/* Keyed by slot name: a frame keeps its element across every layout change. */}
        {slots.map(([slot, spec]) => (
          <DeskFrame key={slot} spec={spec} />
        ))}
      </div>
    </main>
  );
}
