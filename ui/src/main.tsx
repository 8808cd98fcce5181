import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { loadSettingsFromHost } from "./service/settings";
import { App } from "./shell/App";
import { installContextMenuGuard, trackWindowFocus } from "./shell/boot";
import { loadThemeFromStore } from "./shell/prefs";
import { moneyFiguresHidden, sidebarCollapsed } from "./shell/prefs";
import { parseRoute } from "./shell/route";
import "../styles.css";

installContextMenuGuard();
trackWindowFocus();

async function boot(): Promise<void> {
  await loadSettingsFromHost().catch((e: unknown) => console.error("[boot] host settings unavailable", e));
  void loadThemeFromStore();
  void sidebarCollapsed.sync();
  void moneyFiguresHidden.sync();
  const root = document.getElementById("root");
  if (!root) return;
  const statesPreview = new URLSearchParams(window.location.search).get("states") === "1";
  createRoot(root).render(
    <StrictMode>
      <App route={parseRoute(window.location.hash)} statesPreview={statesPreview} />
    </StrictMode>,
  );
}

void boot();
