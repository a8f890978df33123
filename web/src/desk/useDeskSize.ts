import { useLayoutEffect, useRef, useState, type RefObject } from "react";

import { STILL_MS } from "./timings";

export type Size = readonly [width: number, height: number];

// Measures the element with a resize observer only (no window listener, no polling).
// `still` is true from mounting and from every size change until STILL_MS after the
// last one, so frames follow a live resize without animating.
export function useDeskSize(): { ref: RefObject<HTMLDivElement | null>; size: Size | null; still: boolean } {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<Size | null>(null);
  const [still, setStill] = useState(true);

  // A layout effect, so observation starts before the first paint that shows the desk.
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const observer = new ResizeObserver(() => {
      setStill(true);
      // Whole pixels, read from the element itself rather than from the entry.
      const width = element.clientWidth;
      const height = element.clientHeight;
      setSize((old) => (old && old[0] === width && old[1] === height ? old : [width, height]));
      clearTimeout(timer);
      timer = setTimeout(() => setStill(false), STILL_MS);
    });
    observer.observe(element);
    return () => {
      observer.disconnect();
      clearTimeout(timer);
    };
  }, []);

  return { ref, size, still };
}
