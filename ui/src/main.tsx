import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { loadSettingsFromHost } from "./service/settings";
import { App } from "./shell/App";
import { installContextMenuGuard, trackWindowFocus } from "./shell/boot";
import { loadThemeFromStore } from "./shell/prefs";
import { moneyFiguresHidden, sidebarCollapsed } from "./shell/prefs";
import { holdUntilFirstPaint } from "./lib/firstPaint";
import { parseRoute } from "./shell/route";
import "../styles.css";

// Marks for the host's start-up trace (PELGO_STARTUP_TRACE), which reads them at the first paint.
performance.mark("interface script running");
installContextMenuGuard();
trackWindowFocus();

async function boot(): Promise<void> {
  await loadSettingsFromHost().catch((e: unknown) => console.error("[boot] host settings unavailable", e));
  performance.mark("host settings loaded");
  void loadThemeFromStore();
  void sidebarCollapsed.sync();
  void moneyFiguresHidden.sync();
  const root = document.getElementById("root");
  if (!root) return;
  const statesPreview = new URLSearchParams(window.location.search).get("states") === "1";
  const route = parseRoute(window.location.hash);
  if (route.kind === "main" && !statesPreview) holdUntilFirstPaint();
  performance.mark("first render");
  createRoot(root).render(
    <StrictMode>
      <App route={route} statesPreview={statesPreview} />
    </StrictMode>,
  );
}

void boot();
