import { useMaximized, type WindowControls } from "../shell-api";

// The buttons carry no drag marker, so a press on them never moves the window. Their tooltips are
// the system caption buttons' own words; the second one follows the window's state, while its
// accessible name and glyph stay "Maximize" and the square.
export function WindowButtons({ controls }: { controls: WindowControls }) {
  const maximized = useMaximized();
  return (
    <span className="ql-wc">
      <button aria-label="Minimize" title="Minimize" onClick={controls.minimize}>
        {"\u2014"}
      </button>
      <button aria-label="Maximize" title={maximized ? "Restore Down" : "Maximize"} onClick={controls.toggleMaximize}>
        {"\u25A1"}
      </button>
      <button aria-label="Close" title="Close" className="ql-close" onClick={controls.close}>
        {"\u00D7"}
      </button>
    </span>
  );
}
