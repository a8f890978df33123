import "../../styles/index.css";

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

import { MainView } from "../main-view/MainView";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <MainView />
  </StrictMode>,
);
