import { useLayoutEffect, useState, type ReactNode } from "react";

import { NO_RECT, rectStyle, sameRect } from "./geometry";
import { identityOf, transitionFor } from "./identity";
import { RECAL_MS, SWAP_MS } from "./timings";
import type { FrameSpec, Rect } from "./types";

interface Shown {
  id: string;
  node: ReactNode;
}

type TransitionClass = "" | "ql-recal" | "ql-swap";

export function DeskFrame({ spec }: { spec: FrameSpec }) {
  const id = identityOf(spec);
  const [shown, setShown] = useState<Shown>(() => ({ id, node: spec.node }));
  const [transition, setTransition] = useState<TransitionClass>("");
  const [lastRect, setLastRect] = useState<Rect>(() => spec.rect ?? NO_RECT);

  // A hidden frame keeps the rectangle it last had, so it fades out where it stood.
  if (spec.rect && !sameRect(spec.rect, lastRect)) setLastRect(spec.rect);
  const rect = spec.rect ?? lastRect;

  // Runs after every rendering whose identity or node changed; a new node object counts.
  // It compares with the content shown at this rendering, and its cleanup cancels the
  // previous run's timer, so a re-rendered swap starts its wait again.
  useLayoutEffect(() => {
    const next = { id, node: spec.node };
    let timer: ReturnType<typeof setTimeout> | undefined;
    switch (transitionFor(shown.id, id)) {
      case "keep":
        setShown(next);
        setTransition("");
        break;
      case "recal":
        setShown(next);
        setTransition("ql-recal");
        timer = setTimeout(() => setTransition(""), RECAL_MS);
        break;
      case "swap":
        setTransition("ql-swap");
        timer = setTimeout(() => {
          setShown(next);
          setTransition("");
        }, SWAP_MS);
        break;
    }
    return () => clearTimeout(timer);
    // `shown` is read as of this rendering on purpose: a change of it alone must not
    // start a new run.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [id, spec.node]);

  // Content of the identity on display is always the latest; this spares a stale
  // rendering between a same-identity update and its effect.
  const body = shown.id === id ? spec.node : shown.node;

  let className = "ql-win framed";
  if (transition) className += ` ${transition}`;
  if (!spec.rect) className += " ql-hidden";

  // A hidden frame, and one whose old content is fading out, is out of reach of keyboard and
  // assistive technology: its controls are on their way out.
  const inert = !spec.rect || transition === "ql-swap";
  return (
    <section className={className} style={rectStyle(rect)} inert={inert} aria-label={spec.label}>
      <span className="corners" />
      <div className="ql-body">{body}</div>
    </section>
  );
}
