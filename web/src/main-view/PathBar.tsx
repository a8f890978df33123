export function PathBar({ path, onHome }: { path: string; onHome: () => void }) {
  return (
    <div className="ql-path">
      <span>{path}</span>
      <button aria-label="Home" onClick={() => onHome()}>
        {"\u2302"}
      </button>
    </div>
  );
}
