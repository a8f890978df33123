import { ThemeSwitch } from "../theme";
import { APP_NAME, SEP, VERSION_LINE } from "./app-info";

export function HomePane({ onToggleTheme }: { onToggleTheme: () => void }) {
  return (
    <div className="ql-pad ql-home">
      <span className="ql-crumb">{`\u2302 ${APP_NAME}${SEP}home`}</span>
      <h1 className="ql-name ql-name-big">{APP_NAME}</h1>
      <span className="ql-meta">{VERSION_LINE}</span>
      <div className="ql-bottom">
        <ThemeSwitch onToggle={onToggleTheme} />
      </div>
    </div>
  );
}
