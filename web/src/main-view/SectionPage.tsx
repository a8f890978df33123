import { APP_NAME, SEP, VERSION_LINE } from "./app-info";
import { labelFor } from "./nav";
import { PathBar } from "./PathBar";

export function SectionPage({ section, onHome }: { section: string; onHome: () => void }) {
  return (
    <>
      <PathBar path={`${APP_NAME}/${section}`} onHome={onHome} />
      <div className="page">
        <h1>{labelFor(section)}</h1>
        <div className="meta ql-meta">{`${VERSION_LINE}${SEP}empty`}</div>
      </div>
    </>
  );
}
