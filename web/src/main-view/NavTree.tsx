import { Fragment, useLayoutEffect, useRef } from "react";

import type { NavGroup } from "./nav";

export interface NavTreeProps {
  groups: readonly NavGroup[];
  current?: string;
  onOpen: (id: string) => void;
}

export function NavTree({ groups, current, onOpen }: NavTreeProps) {
  const tree = useRef<HTMLElement>(null);
  const entries = useRef(new Map<string, HTMLButtonElement>());
  const previous = useRef(current);

  // Going home takes away the control that did it (the crumb or the path bar's button) with its
  // frame; the entry of the section just left is where a keyboard user carries on from.
  useLayoutEffect(() => {
    const left = previous.current;
    previous.current = current;
    if (left === undefined || current !== undefined) return;
    if (tree.current?.contains(document.activeElement)) return;
    entries.current.get(left)?.focus({ preventScroll: true });
  }, [current]);

  return (
    <nav ref={tree} className="ql-tree" aria-label="Sections">
      {groups.map((group) => (
        <Fragment key={group.title}>
          <span className="ql-th">{group.title}</span>
          {group.items.map((item) => (
            <button
              key={item.id}
              ref={(element) => {
                if (element) entries.current.set(item.id, element);
                else entries.current.delete(item.id);
              }}
              className={item.id === current ? "ql-ti ql-on" : "ql-ti"}
              aria-current={item.id === current ? "page" : undefined}
              onClick={() => onOpen(item.id)}
            >
              {item.label}
              {item.meta !== undefined && <span>{item.meta}</span>}
            </button>
          ))}
        </Fragment>
      ))}
    </nav>
  );
}
