// Holds no state: the knob's side follows the root's data-theme through the style sheet.
export function ThemeSwitch({ onToggle }: { onToggle: () => void }) {
  return (
    <button className="ql-switch" onClick={() => onToggle()}>
      Theme
      <span className="ql-knob" />
    </button>
  );
}
