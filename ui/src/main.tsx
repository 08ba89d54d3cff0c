import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import "./styles/theme.css";
import "./styles/components.css";
import "./styles/frame.css";
import "./pages/library/library.css";
import "./pages/accounts/accounts.css";
import "./pages/tuning/tuning.css";
import "./pages/discover/discover.css";
import "./pages/server/server.css";
import "./styles/update.css";

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
