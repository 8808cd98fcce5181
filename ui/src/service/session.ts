// A valid access token on demand, with at most one refresh in flight per window.
import { refreshTokens } from "./endpoints/auth";
import { clearTokenRecord, dispatchSessionExpired, isTokenExpired, readTokenRecord, storeTokenPair } from "./token";

let refreshing: Promise<string | null> | null = null;

async function refresh(): Promise<string | null> {
  try {
    const record = await readTokenRecord();
    if (!record) return null;
    // Another caller (or window) may have refreshed meanwhile.
    if (!isTokenExpired(record.token)) return record.token;
    const pair = await refreshTokens(record.refreshToken);
    await storeTokenPair(pair);
    return pair.token;
  } catch {
    await clearTokenRecord().catch(() => {});
    dispatchSessionExpired();
    return null;
  }
}

export async function getAccessToken(): Promise<string | null> {
  const record = await readTokenRecord();
  if (!record) return null;
  if (!isTokenExpired(record.token)) return record.token;
  if (!refreshing) {
    refreshing = refresh().finally(() => {
      refreshing = null;
    });
  }
  return refreshing;
}
