// The one door to the native host. The host injects `window.__PELGO__` before any script runs;
// everything else in the interface reaches the host through the functions exported here.

export type Unlisten = () => void;

export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  readonly label: string;
  /** What `shell:app.config` answers, put there by the host when it made the window. */
  readonly config?: unknown;
}

declare global {
  interface Window {
    __PELGO__?: HostBridge;
  }
}

function bridge(): HostBridge {
  const b = window.__PELGO__;
  if (!b) throw new Error("Host bridge is not available");
  return b;
}

export function hasHost(): boolean {
  return typeof window !== "undefined" && window.__PELGO__ !== undefined;
}

/** Invokes a host command by exact name; rejects with the host's error text as an Error. */
export async function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  try {
    return await bridge().invoke(cmd, args);
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e));
  }
}

export function listen(event: string, handler: (payload: unknown) => void): Unlisten {
  if (!hasHost()) return () => {};
  return bridge().listen(event, handler);
}

/** The configuration the host injected with the bridge, if it did. */
export function injectedConfig(): unknown {
  return hasHost() ? bridge().config : undefined;
}

export function windowLabel(): string {
  return hasHost() ? bridge().label : "main";
}
