import { Fragment } from "react";

import type { NavGroup } from "./nav";

export interface NavTreeProps {
  groups: readonly NavGroup[];
  current?: string;
  onOpen: (id: string) => void;
}

export function NavTree({ groups, current, onOpen }: NavTreeProps) {
  return (
    <nav className="ql-tree">
      {groups.map((group) => (
        <Fragment key={group.title}>
          <span className="ql-th">{group.title}</span>
          {group.items.map((item) => (
            <button
              key={item.id}
              className={item.id === current ? "ql-ti ql-on" : "ql-ti"}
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
