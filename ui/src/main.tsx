import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import "./styles/theme.css";
import "./styles/components.css";
import "./styles/frame.css";
import "./styles/library.css";
import "./styles/pages.css";
import "./styles/tuning.css";
import "./styles/discover.css";
import "./styles/community.css";
import "./styles/update.css";

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
