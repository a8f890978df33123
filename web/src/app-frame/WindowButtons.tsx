import type { WindowControls } from "../shell-api";

// The buttons carry no drag marker, so a press on them never moves the window.
// Maximize keeps its label and glyph in both window states: nothing tracks the state.
export function WindowButtons({ controls }: { controls: WindowControls }) {
  return (
    <span className="ql-wc">
      <button aria-label="Minimize" onClick={controls.minimize}>
        {"\u2014"}
      </button>
      <button aria-label="Maximize" onClick={controls.toggleMaximize}>
        {"\u25A1"}
      </button>
      <button aria-label="Close" className="ql-close" onClick={controls.close}>
        {"\u00D7"}
      </button>
    </span>
  );
}
