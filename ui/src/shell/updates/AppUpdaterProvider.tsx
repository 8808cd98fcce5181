// Self-update: periodic checks, the offer, download with progress, restart; and "What's new".
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { afterFirstPaint } from "../../lib/firstPaint";
import { app, processControl, updater } from "../../host";
import { localKeys } from "../../service/keys";
import { localGet, localSet } from "../../service/store";
import { fetchReleaseNotes } from "./releaseNotes";

export const CHECK_INTERVAL_MS = 14_400_000;

export type UpdateStatus = "idle" | "checking" | "available" | "downloading" | "ready" | "error";

export interface UpdaterState {
  status: UpdateStatus;
  version: string | null;
  currentVersion: string | null;
  body: string | null;
  downloadedBytes: number;
  totalBytes: number | null;
  error: string | null;
  justConfirmedLatest: boolean;
  releaseNotes: { version: string; notes: string } | null;
  /** The About pane's failed on-demand check. */
  checkFailed: boolean;
  offerHidden: boolean;
}

export interface AppUpdater extends UpdaterState {
  check: (onDemand?: boolean) => Promise<void>;
  install: () => Promise<void>;
  later: () => void;
  restart: () => Promise<void>;
  dismissNotes: () => void;
}

const Ctx = createContext<AppUpdater | null>(null);

export function useAppUpdater(): AppUpdater {
  const c = useContext(Ctx);
  if (!c) throw new Error("useAppUpdater outside AppUpdaterProvider");
  return c;
}

/** "812 KB of 3.4 MB": whole KB below 1 MB, else MB with one decimal. */
export function formatSize(bytes: number): string {
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

const initial: UpdaterState = {
  status: "idle",
  version: null,
  currentVersion: null,
  body: null,
  downloadedBytes: 0,
  totalBytes: null,
  error: null,
  justConfirmedLatest: false,
  releaseNotes: null,
  checkFailed: false,
  offerHidden: false,
};

export function AppUpdaterProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState<UpdaterState>(initial);
  const statusRef = useRef<UpdateStatus>("idle");
  const checking = useRef(false);
  const set = useCallback((patch: Partial<UpdaterState>) => {
    if (patch.status) statusRef.current = patch.status;
    setState((s) => ({ ...s, ...patch }));
  }, []);

  useEffect(() => {
    void (async () => {
      await afterFirstPaint();
      const current = await app.version().catch(() => null);
      if (!current) return;
      set({ currentVersion: current });
      if (localGet(localKeys.seenReleaseNotes) !== current) {
        const notes = await fetchReleaseNotes(current);
        if (notes) set({ releaseNotes: notes });
      }
    })();
  }, [set]);

  const check = useCallback(
    async (onDemand = false) => {
      if (checking.current || statusRef.current === "downloading" || statusRef.current === "ready") return;
      checking.current = true;
      set({ status: "checking", justConfirmedLatest: false, checkFailed: false });
      try {
        const r = await updater.check();
        if (r.available && r.version) {
          set({ status: "available", version: r.version, body: r.notes ?? null, offerHidden: false });
        } else {
          set({ status: "idle", justConfirmedLatest: onDemand });
        }
      } catch (e) {
        console.warn("[updater] check failed", e);
        set({ status: "idle", checkFailed: true });
      } finally {
        checking.current = false;
      }
    },
    [set],
  );

  useEffect(() => {
    let live = true;
    void afterFirstPaint().then(() => {
      if (live) void check();
    });
    const t = setInterval(() => void check(), CHECK_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(t);
    };
  }, [check]);

  const install = useCallback(async () => {
    set({ status: "downloading", downloadedBytes: 0, totalBytes: null, error: null });
    try {
      await updater.downloadAndInstall((p) => {
        if (p.event === "Started") set({ totalBytes: p.total ?? null });
        else if (p.event === "Progress") set({ downloadedBytes: p.received, ...(p.total ? { totalBytes: p.total } : {}) });
      });
      set({ status: "ready" });
    } catch (e) {
      set({ status: "error", error: e instanceof Error && e.message ? e.message : "Update download failed." });
    }
  }, [set]);

  const value = useMemo<AppUpdater>(
    () => ({
      ...state,
      check,
      install,
      later: () => set({ offerHidden: true }),
      restart: () => processControl.restart(),
      dismissNotes: () => {
        if (state.releaseNotes) localSet(localKeys.seenReleaseNotes, state.releaseNotes.version);
        set({ releaseNotes: null });
      },
    }),
    [state, check, install, set],
  );
  return <Ctx.Provider value={value}>{children}</Ctx.Provider>;
}
