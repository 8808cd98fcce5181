// A stand-in for the host's injected bridge: an in-memory store and recorded invocations.
import type { HostBridge } from "../../src/host/bridge";
import { configureSettings } from "../../src/service/settings";

export const SERVICE = "http://service.test";

export interface FakeHost {
  store: Map<string, unknown>;
  calls: { cmd: string; args?: Record<string, unknown> }[];
  emit: (event: string, payload: unknown) => void;
  handlers: Record<string, (args: Record<string, unknown>) => unknown>;
}

export function installFakeHost(): FakeHost {
  const store = new Map<string, unknown>();
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const fake: FakeHost = {
    store,
    calls: [],
    emit: (event, payload) => listeners.get(event)?.forEach((h) => h(payload)),
    handlers: {},
  };
  const builtin: Record<string, (a: Record<string, unknown>) => unknown> = {
    "shell:app.version": () => "0.5.3",
    "shell:store.get": (a) => (store.has(String(a.key)) ? store.get(String(a.key)) : null),
    "shell:store.set": (a) => void store.set(String(a.key), a.value),
    "shell:store.delete": (a) => store.delete(String(a.key)),
    "shell:store.keys": () => [...store.keys()],
    "shell:deeplink.getCurrent": () => null,
  };
  const bridge: HostBridge = {
    label: "main",
    invoke: async (cmd, args) => {
      fake.calls.push({ cmd, args });
      const h = fake.handlers[cmd] ?? builtin[cmd];
      if (!h) throw `unknown command '${cmd}'`;
      return h(args ?? {});
    },
    listen: (event, handler) => {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => set.delete(handler);
    },
  };
  window.__PELGO__ = bridge;
  configureSettings({
    serviceUrl: SERVICE,
    imageHostUrl: "http://images.test",
    gallerySiteUrl: SERVICE,
    videoUrl: SERVICE,
    launchKey: "",
    updateFeedUrl: "",
  });
  return fake;
}

/** An unsigned JSON Web Token with the given payload. */
export function makeToken(payload: Record<string, unknown>): string {
  const b64 = (s: string) => btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  return `${b64('{"alg":"none"}')}.${b64(JSON.stringify(payload))}.sig`;
}

export const nowSeconds = () => Math.floor(Date.now() / 1000);

export interface Recorded {
  url: string;
  method: string;
  headers: Record<string, string>;
  body: unknown;
}

/** Replaces `fetch` with a router; every request is recorded. */
export function routeFetch(route: (r: Recorded) => Response | Promise<Response>): Recorded[] {
  const seen: Recorded[] = [];
  globalThis.fetch = async (input: RequestInfo | URL, init?: RequestInit) => {
    const r: Recorded = {
      url: input instanceof Request ? input.url : String(input),
      method: init?.method ?? "GET",
      headers: Object.fromEntries(new Headers(init?.headers).entries()),
      body: init?.body,
    };
    seen.push(r);
    if (init?.signal?.aborted) throw new DOMException("The operation was aborted.", "AbortError");
    return route(r);
  };
  return seen;
}

export const jsonResponse = (status: number, body: unknown) => new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
