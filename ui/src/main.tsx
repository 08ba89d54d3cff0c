import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
// The one stylesheet of the page, in cascade order: where two rules of the same weight meet, the
// later one wins.
import "./styles/theme.css";
import "./styles/components.css";
import "./styles/frame.css";
import "./pages/home/home.css";
import "./pages/library/library.css";
import "./pages/accounts/accounts.css";
import "./pages/settings/settings.css";
import "./pages/tuning/tuning.css";
import "./pages/library/fps-boost.css";
import "./pages/library/installed-mods.css";
import "./pages/discover/discover.css";
import "./pages/server/server.css";
import "./pages/team/team.css";
import "./pages/skin/skin.css";
import "./styles/update.css";
import "./pages/library/crash.css";

createRoot(document.getElementById("root") as HTMLElement).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
