import { DeskFrame } from "./DeskFrame";
import { DESK_GAP, type Layout } from "./types";
import { useDeskSize } from "./useDeskSize";

export function Desk({ layout }: { layout: Layout }) {
  const { ref, size, still } = useDeskSize();
  // Called afresh at every rendering; without a size yet there are no frames.
  const slots = size ? Object.entries(layout(size[0], size[1], DESK_GAP)) : [];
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
