import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { loadSettingsFromHost } from "./service/settings";
import { rememberedProfile } from "./service/profile";
import { readStartTokenRecord } from "./service/token";
import { App, preloadSignedIn } from "./shell/App";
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
  const route = parseRoute(window.location.hash);
  // Whether tokens are stored decides the main window's first screen; the read is one quick
  // bridge call, and knowing it first saves a render of an empty window.
  const stored =
    route.kind === "main"
      ? readStartTokenRecord().then(
          (r) => r !== null,
          () => undefined,
        )
      : undefined;
  await loadSettingsFromHost().catch((e: unknown) => console.error("[boot] host settings unavailable", e));
  const storedSession = await stored;
  // The remembered shell and Dashboard are drawn by the first render when their code is there.
  if (storedSession && rememberedProfile()) await preloadSignedIn().catch((e: unknown) => console.warn("[boot] the signed-in screens did not preload", e));
  performance.mark("host settings loaded");
  void loadThemeFromStore();
  void sidebarCollapsed.sync();
  void moneyFiguresHidden.sync();
  const root = document.getElementById("root");
  if (!root) return;
  const statesPreview = new URLSearchParams(window.location.search).get("states") === "1";
  if (route.kind === "main" && !statesPreview) holdUntilFirstPaint();
  performance.mark("first render");
  createRoot(root).render(
    <StrictMode>
      <App route={route} statesPreview={statesPreview} storedSession={storedSession} />
    </StrictMode>,
  );
}

void boot();
