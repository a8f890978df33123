import "../../styles/index.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { MainView } from "../main-view/MainView";
import { loadScreenFaces, whenIdleAfterFirstFrame } from "../main-view/screen-faces";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MainView />
  </StrictMode>,
);

whenIdleAfterFirstFrame(() => void loadScreenFaces(document.fonts));
