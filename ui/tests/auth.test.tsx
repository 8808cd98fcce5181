import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AuthProvider, useAuth, type Auth } from "../src/shell/auth/AuthProvider";
import { AUTH_TOKENS_KEY } from "../src/service/token";
import { PENDING_INVITE_KEY } from "../src/service/invites";
import { installFakeHost, jsonResponse, makeToken, nowSeconds, routeFetch, type FakeHost, type Recorded } from "./support/fakeHost";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: FakeHost;
let root: Root;
let auth: Auth;
let seen: Recorded[];
const fresh = makeToken({ exp: nowSeconds() + 3600, name: "Token Name" });

function Probe() {
  auth = useAuth();
  return null;
}

async function mount() {
  const el = document.createElement("div");
  root = createRoot(el);
  await act(async () => root.render(<AuthProvider><Probe /></AuthProvider>));
  await settle();
}

const settle = () => act(async () => { for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0)); });

function service(opts: { me?: number; accept?: { status: number; body: unknown } } = {}) {
  seen = routeFetch((r) => {
    if (r.url.endsWith("/auth/exchange")) return jsonResponse(200, { token: fresh, refresh_token: "r-new" });
    if (r.url.endsWith("/me")) return opts.me && opts.me !== 200 ? jsonResponse(opts.me, { error: "down" }) : jsonResponse(200, { _id: "u1", studioName: " Lumen Studio ", name: "Ada" });
    if (r.url.endsWith("/team-members/invites/accept")) return jsonResponse(opts.accept?.status ?? 200, opts.accept?.body ?? {});
    return jsonResponse(404, { error: "not here" });
  });
}

beforeEach(() => {
  host = installFakeHost();
  localStorage.clear();
});
afterEach(() => act(async () => root.unmount()));

describe("sign-in and start-up", () => {
  it("starts signed out without a token", async () => {
    service();
    await mount();
    expect(auth).toMatchObject({ isLoading: false, isAuthenticated: false, error: null });
  });

  it("a code link at start is exchanged, stored and signs in with the profile's name", async () => {
    service();
    host.handlers["shell:deeplink.getCurrent"] = () => ["pelgo://auth?code=abc"];
    await mount();
    const exchange = seen.find((r) => r.url.endsWith("/auth/exchange"));
    expect(JSON.parse(String(exchange?.body))).toEqual({ code: "abc" });
    expect(exchange?.headers.authorization).toBeUndefined();
    expect(host.store.get(AUTH_TOKENS_KEY)).toEqual({ token: fresh, refreshToken: "r-new" });
    expect(auth).toMatchObject({ isAuthenticated: true, userDisplayName: "Lumen Studio" });
  });

  it("a token-pair link arriving later is stored without an exchange; profile failure falls back to the token", async () => {
    service({ me: 500 });
    await mount();
    await act(async () => host.emit("deep-link://new-url", [`pelgo://auth?token=${fresh}&refresh_token=r2`]));
    await settle();
    expect(seen.some((r) => r.url.endsWith("/auth/exchange"))).toBe(false);
    expect(auth).toMatchObject({ isAuthenticated: true, userDisplayName: "Token Name", user: null });
  });

  it("an invitation link only stores the invitation; acceptance waits for a session", async () => {
    service();
    await mount();
    await act(async () => host.emit("deep-link://new-url", "pelgo://invite?token=inv-1"));
    await settle();
    expect(auth.isAuthenticated).toBe(false);
    expect(localStorage.getItem(PENDING_INVITE_KEY)).toBe("inv-1");
    expect(seen.some((r) => r.url.includes("/invites/accept"))).toBe(false);
  });

  it.each([
    ["already accepted: forgotten", 409, { error: "Invite already accepted" }, null],
    ["server error: kept for the next start", 500, { error: "boom" }, "inv-2"],
    ["accepted: forgotten", 200, {}, null],
  ])("a stored invitation after sign-in, %s", async (_n, status, body, left) => {
    localStorage.setItem(PENDING_INVITE_KEY, "inv-2");
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    service({ accept: { status, body } });
    await mount();
    const accept = seen.find((r) => r.url.endsWith("/team-members/invites/accept"));
    expect(JSON.parse(String(accept?.body))).toEqual({ token: "inv-2" });
    expect(localStorage.getItem(PENDING_INVITE_KEY)).toBe(left);
  });

  it("a refused code exchange shows its failure on the sign-in screen", async () => {
    seen = routeFetch(() => new Response("bad code", { status: 400 }));
    host.handlers["shell:deeplink.getCurrent"] = () => ["pelgo://auth?code=zzz"];
    await mount();
    expect(auth).toMatchObject({ isAuthenticated: false, error: "Code exchange failed: 400 bad code" });
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
  });

  it("tray sign-out and a 401 both sign out, only the 401 with the expiry message", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    service();
    await mount();
    expect(auth.isAuthenticated).toBe(true);
    await act(async () => host.emit("tray-sign-out", null));
    await settle();
    expect(auth).toMatchObject({ isAuthenticated: false, error: null });
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);

    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    await act(async () => host.emit("deep-link://new-url", [`pelgo://auth?token=${fresh}&refresh_token=r`]));
    await settle();
    expect(auth.isAuthenticated).toBe(true);
    seen = routeFetch(() => jsonResponse(401, { error: "expired" }));
    await act(async () => { await auth.refreshUser(); });
    await settle();
    expect(auth).toMatchObject({ isAuthenticated: false, error: "Session expired. Please sign in again." });
  });
});
