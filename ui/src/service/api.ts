// The request wrapper: every REST call of the interface goes through `apiRequest`.
import { app } from "../host";
import { errorForStatus, isAlbumPath } from "./errors";
import { getAccessToken } from "./session";
import { settings } from "./settings";
import { clearTokenRecord, dispatchSessionExpired } from "./token";

export { ApiError, isAlbumPath } from "./errors";

let versionPromise: Promise<string | null> | null = null;

function appVersion(): Promise<string | null> {
  versionPromise ??= app.version().catch(() => null);
  return versionPromise;
}

/** The "X-App-Platform" value for a navigator platform name ("Win32", "MacIntel", "Linux x86_64", …). */
export function appPlatform(platform: string): "desktop-windows" | "desktop-macos" | "desktop-linux" {
  const name = platform.toLowerCase();
  if (name.startsWith("win")) return "desktop-windows";
  if (name.startsWith("mac")) return "desktop-macos";
  return "desktop-linux";
}

function platformHeader(): string {
  const nav = navigator as Navigator & { userAgentData?: { platform?: string } };
  return appPlatform(nav.userAgentData?.platform ?? navigator.platform ?? "");
}

async function readText(res: Response): Promise<string> {
  try {
    return await res.text();
  } catch {
    return "";
  }
}

async function expireSession(): Promise<void> {
  await clearTokenRecord().catch(() => {});
  dispatchSessionExpired();
}

async function requireToken(): Promise<string> {
  const token = await getAccessToken();
  if (!token) throw new Error("Not authenticated");
  return token;
}

export async function apiRequest(path: string, options: RequestInit = {}): Promise<Response> {
  const token = await requireToken();
  const version = await appVersion();
  const headers = new Headers({
    "Content-Type": "application/json",
    Authorization: `Bearer ${token}`,
    "X-App-Platform": platformHeader(),
    ...(version ? { "X-App-Version": version } : {}),
  });
  // The caller's headers come last so that they win.
  new Headers(options.headers).forEach((value, key) => headers.set(key, value));
  const res = await fetch(`${settings().serviceUrl}${path}`, { ...options, cache: "no-store", headers });
  if (res.ok) return res;
  const text = await readText(res);
  if (res.status === 401) await expireSession();
  throw errorForStatus(path, res.status, text);
}

export const DEFAULT_LONG_TIMEOUT_MS = 600_000;

function abortError(): Error {
  const e = new Error("The operation was aborted.");
  e.name = "AbortError";
  return e;
}

export async function apiRequestLong(path: string, options: RequestInit = {}, timeoutMs = DEFAULT_LONG_TIMEOUT_MS): Promise<Response> {
  const callerSignal = options.signal ?? undefined;
  if (callerSignal?.aborted) throw abortError();
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  const onCallerAbort = () => controller.abort();
  callerSignal?.addEventListener("abort", onCallerAbort, { once: true });
  try {
    return await apiRequest(path, { ...options, signal: controller.signal });
  } catch (e) {
    if (callerSignal?.aborted) throw e;
    if (timedOut) throw new Error("Request timed out — try again or use fewer photos", { cause: e });
    const message = e instanceof Error ? e.message : String(e);
    if (isAlbumPath(path) && (e instanceof TypeError || /failed to fetch/i.test(message))) {
      throw new Error("Connection lost while generating — the server may still be working. Wait a minute and try again.", { cause: e });
    }
    throw e;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", onCallerAbort);
  }
}

/**
 * Requests with a body that is not JSON or with their own error rule: bearer token only, no
 * app headers. Answers every status; a 401 still ends the session.
 */
export async function apiRequestRaw(path: string, init: RequestInit): Promise<{ res: Response; text: string }> {
  const token = await requireToken();
  const headers = new Headers(init.headers);
  headers.set("Authorization", `Bearer ${token}`);
  const res = await fetch(`${settings().serviceUrl}${path}`, { ...init, cache: "no-store", headers });
  const text = res.ok ? "" : await readText(res);
  if (res.status === 401) await expireSession();
  return { res, text };
}

/** Parses a JSON answer; a 204 or empty body gives null. */
export async function json<T = unknown>(res: Response): Promise<T> {
  const text = await res.text();
  return (text ? JSON.parse(text) : null) as T;
}
