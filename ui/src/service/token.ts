// The token record and the few fields the client reads from an access token's payload.
import { storeKeys, type StoredTokens } from "./keys";
import { storeDelete, storeGet, storeSet } from "./store";
import { bytesOf } from "../lib/base64";

/** The record's name in the store file, for tests that look into it. */
export const AUTH_TOKENS_KEY = storeKeys.authTokens.name;
export const SESSION_EXPIRED_EVENT = "auth:session-expired";
/** A token stays usable this long after its `exp`. */
export const EXPIRY_GRACE_MS = 30_000;

export interface TokenRecord {
  token: string;
  refreshToken: string;
}

export interface TokenPayload {
  exp?: number;
  name?: string;
  studio?: string;
  email?: string;
}

export function decodeTokenPayload(token: string): TokenPayload | null {
  const part = token.split(".")[1];
  if (!part) return null;
  try {
    const b64 = part.replace(/-/g, "+").replace(/_/g, "/");
    const padded = b64 + "=".repeat((4 - (b64.length % 4)) % 4);
    const bytes = bytesOf(padded);
    const value: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return typeof value === "object" && value !== null ? value : null;
  } catch {
    return null;
  }
}

export function isTokenExpired(token: string, nowMs = Date.now()): boolean {
  const exp = decodeTokenPayload(token)?.exp;
  if (typeof exp !== "number" || !Number.isFinite(exp)) return true;
  return exp * 1000 < nowMs - EXPIRY_GRACE_MS;
}

/** Fallback display name from the token: name, else studio, else the mailbox part of email. */
export function displayNameFromToken(token: string | null): string | null {
  const p = token ? decodeTokenPayload(token) : null;
  if (!p) return null;
  for (const v of [p.name, p.studio]) {
    if (typeof v === "string" && v.trim()) return v.trim();
  }
  if (typeof p.email === "string" && p.email.includes("@")) return p.email.split("@")[0] || null;
  return null;
}

function tokenRecordFrom(stored: unknown): TokenRecord | null {
  const r = typeof stored === "object" && stored !== null ? (stored as Partial<StoredTokens>) : null;
  if (!r || typeof r.token !== "string" || !r.token) return null;
  return { token: r.token, refreshToken: typeof r.refreshToken === "string" ? r.refreshToken : "" };
}

export async function readTokenRecord(): Promise<TokenRecord | null> {
  return tokenRecordFrom(await storeGet(storeKeys.authTokens));
}

declare global {
  interface Window {
    /** The stored tokens as read by the entry page's start-up script (public/theme-init.js). */
    __pelgoStartTokens?: Promise<unknown>;
  }
}

/**
 * The token record at start: the read that the entry page started before the interface's code
 * loaded, when there is one (it is taken once), else a read now.
 */
export function readStartTokenRecord(): Promise<TokenRecord | null> {
  const early = window.__pelgoStartTokens;
  window.__pelgoStartTokens = undefined;
  return early ? early.then(tokenRecordFrom, () => readTokenRecord()) : readTokenRecord();
}

/** Stores the service's wire pair (`token`, `refresh_token`) in the stored form. */
export async function storeTokenPair(pair: { token: string; refresh_token: string }): Promise<void> {
  await storeSet(storeKeys.authTokens, { token: pair.token, refreshToken: pair.refresh_token });
}

export async function clearTokenRecord(): Promise<void> {
  await storeDelete(storeKeys.authTokens);
}

export function dispatchSessionExpired(): void {
  window.dispatchEvent(new Event(SESSION_EXPIRED_EVENT));
}

/** Reads `{token, refresh_token}` from a service answer, failing with `failure` when absent. */
export function readTokenPair(body: unknown, failure: string): { token: string; refresh_token: string } {
  const b = (typeof body === "object" && body !== null ? body : {}) as Record<string, unknown>;
  if (typeof b.token !== "string" || typeof b.refresh_token !== "string") throw new Error(failure);
  return { token: b.token, refresh_token: b.refresh_token };
}
