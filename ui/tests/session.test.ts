import { beforeEach, describe, expect, it, vi } from "vitest";
import { apiRequest } from "../src/service/api";
import { getAccessToken } from "../src/service/session";
import { AUTH_TOKENS_KEY, SESSION_EXPIRED_EVENT, isTokenExpired, displayNameFromToken, readStartTokenRecord } from "../src/service/token";
import { SERVICE, installFakeHost, jsonResponse, makeToken, nowSeconds, routeFetch, type FakeHost } from "./support/fakeHost";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

describe("expiry test", () => {
  it.each([
    ["10 s past exp is still valid", -10, false],
    ["31 s past exp is expired", -31, true],
    ["in the future is valid", 3600, false],
  ])("%s", (_name, offset, expired) => {
    const exp = 1_700_000_000;
    expect(isTokenExpired(makeToken({ exp }), (exp - offset) * 1000)).toBe(expired);
  });

  it("treats unreadable payloads and a missing exp as expired", () => {
    expect(isTokenExpired("not-a-jwt")).toBe(true);
    expect(isTokenExpired(`x.${btoa("{not json")}.y`)).toBe(true);
    expect(isTokenExpired(makeToken({ name: "no exp" }))).toBe(true);
  });

  it("falls back to name, studio, then the mailbox for a display name", () => {
    expect(displayNameFromToken(makeToken({ name: "  Ada  ", studio: "S" }))).toBe("Ada");
    expect(displayNameFromToken(makeToken({ name: " ", studio: "Lumen" }))).toBe("Lumen");
    expect(displayNameFromToken(makeToken({ email: "tolu@studio.ng" }))).toBe("tolu");
    expect(displayNameFromToken(makeToken({ email: "no-at-sign" }))).toBeNull();
  });
});

describe("getAccessToken", () => {
  it("shares one refresh among ten concurrent requests and sends the new token with each", async () => {
    const fresh = makeToken({ exp: nowSeconds() + 3600 });
    host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() - 120 }), refreshToken: "r1" });
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const seen = routeFetch(async (r) => {
      if (r.url.endsWith("/auth/refresh")) {
        await gate;
        return jsonResponse(200, { token: fresh, refresh_token: "r2" });
      }
      return jsonResponse(200, { ok: true });
    });
    const requests = Array.from({ length: 10 }, (_, i) => apiRequest(`/clients/${i}`));
    await new Promise((r) => setTimeout(r, 10));
    release();
    await Promise.all(requests);

    const refreshes = seen.filter((r) => r.url.endsWith("/auth/refresh"));
    expect(refreshes).toHaveLength(1);
    expect(refreshes[0]?.headers.authorization).toBeUndefined();
    expect(JSON.parse(String(refreshes[0]?.body))).toEqual({ refresh_token: "r1" });
    const calls = seen.filter((r) => r.url.includes("/clients/"));
    expect(calls).toHaveLength(10);
    for (const c of calls) expect(c.headers.authorization).toBe(`Bearer ${fresh}`);
    expect(host.store.get(AUTH_TOKENS_KEY)).toEqual({ token: fresh, refreshToken: "r2" });
  });

  it("sends a token 10 s past expiry without refreshing", async () => {
    const token = makeToken({ exp: nowSeconds() - 10 });
    host.store.set(AUTH_TOKENS_KEY, { token, refreshToken: "r" });
    const seen = routeFetch(() => jsonResponse(500, {}));
    expect(await getAccessToken()).toBe(token);
    expect(seen).toHaveLength(0);
  });

  it("on a refused refresh deletes the record, announces the expiry and gives null", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() - 100 }), refreshToken: "r" });
    routeFetch(() => jsonResponse(401, { error: "invalid refresh token" }));
    const expired = vi.fn();
    window.addEventListener(SESSION_EXPIRED_EVENT, expired);
    expect(await getAccessToken()).toBeNull();
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
    expect(expired).toHaveBeenCalledTimes(1);
    window.removeEventListener(SESSION_EXPIRED_EVENT, expired);
  });

  it("gives null and makes no request when signed out", async () => {
    const seen = routeFetch(() => jsonResponse(200, {}));
    expect(await getAccessToken()).toBeNull();
    await expect(apiRequest("/me")).rejects.toThrow("Not authenticated");
    expect(seen).toHaveLength(0);
  });
});

describe("apiRequest headers", () => {
  it("sends bearer, platform and version headers, the caller's headers winning", async () => {
    const token = makeToken({ exp: nowSeconds() + 600 });
    host.store.set(AUTH_TOKENS_KEY, { token, refreshToken: "r" });
    const seen = routeFetch(() => jsonResponse(200, {}));
    await apiRequest("/me?x=1", { headers: { "Content-Type": "text/plain" } });
    expect(seen[0]?.url).toBe(`${SERVICE}/me?x=1`);
    expect(seen[0]?.headers).toMatchObject({
      authorization: `Bearer ${token}`,
      "content-type": "text/plain",
      "x-app-version": "0.5.3",
    });
    expect(seen[0]?.headers["x-app-platform"]).toMatch(/^desktop-(windows|macos|linux)$/);
  });
});

describe("the start's token read", () => {
  it("takes the read the entry page started, once, and otherwise reads the store", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: "from-store", refreshToken: "r" });
    window.__pelgoStartTokens = Promise.resolve({ token: "read-early", refreshToken: "e" });
    expect(await readStartTokenRecord()).toEqual({ token: "read-early", refreshToken: "e" });
    expect(host.calls.some((c) => c.cmd === "shell:store.get")).toBe(false);
    expect(await readStartTokenRecord()).toEqual({ token: "from-store", refreshToken: "r" });
  });

  it.each([
    ["no tokens", () => Promise.resolve(null), null],
    ["not a record", () => Promise.resolve({ token: 5 }), null],
    ["a failed early read falls back to the store", () => Promise.reject(new Error("bridge")), { token: "from-store", refreshToken: "" }],
  ])("%s", async (_n, early, expected) => {
    host.store.set(AUTH_TOKENS_KEY, { token: "from-store" });
    window.__pelgoStartTokens = early();
    expect(await readStartTokenRecord()).toEqual(expected);
  });
});
