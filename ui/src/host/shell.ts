// Typed wrappers over the host's shell services (`shell:` commands).
import { asRecord } from "../lib/json";
import { injectedConfig, invoke, listen, type Unlisten } from "./bridge";

export interface AppConfig {
  service_url: string;
  gallery_site_url: string;
  image_host_url: string;
  video_url: string;
  /** The embedded service's sign-in key for this run; empty for a remote service. */
  launch_key: string;
  /** The feed the host's updater reads. */
  update_feed_url: string;
}

function asString(v: unknown, what: string): string {
  if (typeof v !== "string") throw new Error(`${what}: expected text`);
  return v;
}

export const app = {
  version: async (): Promise<string> => asString(await invoke("shell:app.version"), "app.version"),
  name: async (): Promise<string> => asString(await invoke("shell:app.name"), "app.name"),
  /** The injected configuration spares the first screen a call to the host. */
  config: async (): Promise<AppConfig> => {
    const c = asRecord(injectedConfig() ?? (await invoke("shell:app.config")));
    const get = (k: keyof AppConfig) => (typeof c[k] === "string" ? c[k] : "");
    return {
      service_url: get("service_url"),
      gallery_site_url: get("gallery_site_url"),
      image_host_url: get("image_host_url"),
      video_url: get("video_url"),
      launch_key: get("launch_key"),
      update_feed_url: get("update_feed_url"),
    };
  },
};

export const store = {
  get: async (key: string): Promise<unknown> => (await invoke("shell:store.get", { key })) ?? null,
  set: async (key: string, value: unknown): Promise<void> => {
    await invoke("shell:store.set", { key, value });
  },
  delete: async (key: string): Promise<boolean> => (await invoke("shell:store.delete", { key })) === true,
  keys: async (): Promise<string[]> => {
    const k = await invoke("shell:store.keys");
    return Array.isArray(k) ? k.filter((x): x is string => typeof x === "string") : [];
  },
};

export interface FileFilter {
  name: string;
  extensions: string[];
}
export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
  defaultPath?: string;
}

export const dialog = {
  open: async (options: OpenDialogOptions): Promise<string | string[] | null> => {
    const r = await invoke("shell:dialog.open", { options: { ...options } });
    if (typeof r === "string" || r === null) return r;
    return Array.isArray(r) ? r.filter((x): x is string => typeof x === "string") : null;
  },
  save: async (options: Omit<OpenDialogOptions, "multiple" | "directory">): Promise<string | null> => {
    const r = await invoke("shell:dialog.save", { options: { ...options } });
    return typeof r === "string" ? r : null;
  },
  message: async (m: { title?: string; message: string; kind?: "info" | "warning" | "error"; ask?: boolean }) =>
    (await invoke("shell:dialog.message", { ...m })) === true,
};

export const clipboard = {
  writeText: async (text: string): Promise<void> => {
    await invoke("shell:clipboard.writeText", { text });
  },
  readText: async (): Promise<string> => {
    const t = await invoke("shell:clipboard.readText");
    return typeof t === "string" ? t : "";
  },
};

export const opener = {
  openUrl: async (url: string): Promise<void> => {
    await invoke("shell:opener.openUrl", { url });
  },
};

export type WindowLabel = "main" | "album-editor" | "cover-editor";
export type WindowAction =
  | { action: "show" | "hide" | "focus" | "minimize" | "maximize" | "unmaximize" }
  | { action: "setTitle"; args: { title: string } }
  | { action: "setFullscreen"; args: { fullscreen: boolean } };

export const windows = {
  create: async (w: {
    label: WindowLabel;
    url: string;
    title?: string;
    width?: number;
    height?: number;
    minWidth?: number;
    minHeight?: number;
    maximized?: boolean;
  }): Promise<void> => {
    await invoke("shell:window.create", { ...w });
  },
  close: async (label?: WindowLabel): Promise<void> => {
    await invoke("shell:window.close", label ? { label } : {});
  },
  action: async (a: WindowAction & { label?: WindowLabel }): Promise<void> => {
    await invoke("shell:window.action", { ...a });
  },
  labels: async (): Promise<string[]> => {
    const l = await invoke("shell:window.labels");
    return Array.isArray(l) ? l.filter((x): x is string => typeof x === "string") : [];
  },
  /** The count on the application's icon (transfers queued or running); 0 clears it. */
  setBadgeCount: async (count: number): Promise<void> => {
    await invoke("shell:window.setBadgeCount", { count: Math.max(0, Math.floor(count)) });
  },
};

export const events = {
  emit: async (event: string, payload?: unknown, target?: WindowLabel): Promise<void> => {
    await invoke("shell:event.emit", { event, payload: payload ?? null, ...(target ? { target } : {}) });
  },
  listen,
};

export const deepLink = {
  getCurrent: async (): Promise<string[] | null> => {
    const r = await invoke("shell:deeplink.getCurrent");
    return Array.isArray(r) ? r.filter((x): x is string => typeof x === "string") : null;
  },
  /** Links that arrive while the program runs; the payload is one address or a list. */
  onOpenUrl: (handler: (urls: string[]) => void): Unlisten =>
    listen("deep-link://new-url", (payload) => {
      if (typeof payload === "string") handler([payload]);
      else if (Array.isArray(payload)) handler(payload.filter((x): x is string => typeof x === "string"));
    }),
};

export const processControl = {
  restart: async (): Promise<void> => {
    await invoke("shell:process.restart");
  },
  exit: async (code = 0): Promise<void> => {
    await invoke("shell:process.exit", { code });
  },
};

export interface UpdateCheck {
  available: boolean;
  currentVersion: string;
  version?: string;
  notes?: string;
  date?: string;
}

export type UpdateProgress = { event: "Started"; total?: number } | { event: "Progress"; received: number; total?: number } | { event: "Finished" };

export const updater = {
  check: async (): Promise<UpdateCheck> => {
    const r = asRecord(await invoke("shell:updater.check"));
    const opt = (k: string) => (typeof r[k] === "string" ? r[k] : undefined);
    return {
      available: r.available === true,
      currentVersion: opt("current_version") ?? "",
      version: opt("version"),
      notes: opt("notes"),
      date: opt("date"),
    };
  },
  downloadAndInstall: async (onProgress: (p: UpdateProgress) => void): Promise<void> => {
    const stop = listen("updater://progress", (payload) => {
      const p = asRecord(payload);
      const num = (k: string) => (typeof p[k] === "number" ? p[k] : undefined);
      if (p.event === "Started") onProgress({ event: "Started", total: num("total") });
      else if (p.event === "Progress") onProgress({ event: "Progress", received: num("received") ?? 0, total: num("total") });
      else if (p.event === "Finished") onProgress({ event: "Finished" });
    });
    try {
      await invoke("shell:updater.downloadAndInstall");
    } finally {
      stop();
    }
  },
};

export async function showDesktopNotification(title: string, body?: string): Promise<void> {
  await invoke("show_desktop_notification", body === undefined ? { title } : { title, body });
}
