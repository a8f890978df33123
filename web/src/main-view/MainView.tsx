import { useState } from "react";

import { AppFrame, type StatusEntry } from "../app-frame";
import { Desk } from "../desk";
import { settleFirstScreen, windowControls } from "../shell-api";
import { useTheme } from "../theme";
import { APP_NAME, APP_VERSION, BASE_VERSION } from "./app-info";
import { HomePane } from "./HomePane";
import { IdentityBox } from "./IdentityBox";
import { homeLayout, pageLayout } from "./layouts";
import { NAV_GROUPS, sectionFromHash } from "./nav";
import { NavTree } from "./NavTree";
import { SectionPage } from "./SectionPage";

// Fixed: the "Theme" entry names the design family, not the colour theme.
const STATUS: readonly StatusEntry[] = [
  [APP_NAME, APP_VERSION],
  ["Base", BASE_VERSION],
  ["Theme", "Frames"],
];

export function MainView() {
  // The fragment is read once; nothing watches or writes it afterwards.
  const [section, setSection] = useState<string | null>(() => sectionFromHash(location.hash));
  const [, toggleTheme] = useTheme();
  const goHome = () => setSection(null);

  const tree = <NavTree groups={NAV_GROUPS} current={section ?? undefined} onOpen={setSection} />;
  const layout =
    section === null
      ? homeLayout(<HomePane onToggleTheme={toggleTheme} />, tree)
      : pageLayout(
          section,
          <IdentityBox onHome={goHome} onToggleTheme={toggleTheme} />,
          tree,
          <SectionPage section={section} onHome={goHome} />,
        );

  return (
    <AppFrame name={APP_NAME} role={1} controls={windowControls} status={STATUS}>
      {/* The desk's first layout completes the first screen: the shell may show it then. */}
      <Desk layout={layout} onLaidOut={settleFirstScreen} />
    </AppFrame>
  );
}
