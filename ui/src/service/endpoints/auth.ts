// The two session calls that carry no bearer token: refreshing a pair and exchanging a sign-in code.
import { settings } from "../settings";
import { readTokenPair } from "../token";

export interface WireTokenPair {
  token: string;
  refresh_token: string;
}

function postJson(path: string, body: unknown): Promise<Response> {
  return fetch(`${settings().serviceUrl}${path}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
    cache: "no-store",
  });
}

export async function refreshTokens(refreshToken: string): Promise<WireTokenPair> {
  const res = await postJson("/auth/refresh", { refresh_token: refreshToken });
  if (!res.ok) throw new Error("Refresh failed");
  return readTokenPair(await res.json(), "Refresh failed");
}

export async function exchangeCode(code: string): Promise<WireTokenPair> {
  const key = settings().launchKey;
  const res = await postJson("/auth/exchange", key ? { code, launch_key: key } : { code });
  if (!res.ok) {
    const text = await res.text().catch(() => "");
    throw new Error(`Code exchange failed: ${res.status} ${text}`);
  }
  return readTokenPair(await res.json(), "Authentication failed");
}

/**
 * The browser page that starts a sign-in; opened in the system browser, never requested.
 * `state` comes back in the sign-in link; the launch key lets the embedded service's page sign in.
 */
export function signInStartUrl(provider: "google" | "apple", scheme: string, state: string): string {
  const query = new URLSearchParams({ redirect_scheme: scheme, state });
  if (settings().launchKey) query.set("launch_key", settings().launchKey);
  return `${settings().serviceUrl}/auth/${provider}/start?${query}`;
}
