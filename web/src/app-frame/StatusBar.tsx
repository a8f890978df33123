import type { StatusEntry } from "./types";

export function StatusBar({ entries }: { entries: readonly StatusEntry[] }) {
  return (
    <footer className="ql-status">
      <span className="ql-space" />
      {entries.map(([label, value]) => (
        <span key={label}>
          {label + " "}
          <b>{value}</b>
        </span>
      ))}
    </footer>
  );
}
