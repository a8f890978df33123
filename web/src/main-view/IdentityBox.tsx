import { ThemeSwitch } from "../theme";
import { APP_NAME } from "./app-info";

export interface IdentityBoxProps {
  onHome: () => void;
  onToggleTheme: () => void;
}

export function IdentityBox({ onHome, onToggleTheme }: IdentityBoxProps) {
  return (
    <div className="ql-pad">
      <button className="ql-crumb" onClick={() => onHome()}>
        {"\u2190 Home"}
      </button>
      <h1 className="ql-name">{APP_NAME}</h1>
      <ThemeSwitch onToggle={onToggleTheme} />
    </div>
  );
}
