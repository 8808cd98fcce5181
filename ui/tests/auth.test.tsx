import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { AuthProvider, FOREIGN_LINK_MESSAGE, SESSION_EXPIRED_MESSAGE, useAuth, type Auth } from "../src/shell/auth/AuthProvider";
import { configureSettings } from "../src/service/settings";
import { AUTH_TOKENS_KEY } from "../src/service/token";
import { PENDING_INVITE_KEY } from "../src/service/invites";
import { installFakeHost, jsonResponse, makeToken, nowSeconds, routeFetch, type FakeHost, type Recorded } from "./support/fakeHost";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: FakeHost;
let root: Root;
let auth: Auth;
let seen: Recorded[];
const fresh = makeToken({ exp: nowSeconds() + 3600, name: "Token Name" });

let rendered: Auth[] = [];

function Probe() {
  auth = useAuth();
  rendered.push(auth);
  return null;
}

async function mount(storedSession?: boolean) {
  const el = document.createElement("div");
  root = createRoot(el);
  rendered = [];
  await act(async () =>
    root.render(
      <AuthProvider storedSession={storedSession}>
        <Probe />
      </AuthProvider>,
    ),
  );
  await settle();
}

const settle = () =>
  act(async () => {
    for (let i = 0; i < 10; i++) await new Promise((r) => setTimeout(r, 0));
  });

function service(opts: { me?: number; accept?: { status: number; body: unknown }; refresh?: number } = {}) {
  seen = routeFetch((r) => {
    if (r.url.endsWith("/auth/exchange")) return jsonResponse(200, { token: fresh, refresh_token: "r-new" });
    if (r.url.endsWith("/auth/refresh")) return jsonResponse(opts.refresh ?? 200, { token: fresh, refresh_token: "r-next" });
    if (r.url.endsWith("/me"))
      return opts.me && opts.me !== 200
        ? jsonResponse(opts.me, { error: "down" })
        : jsonResponse(200, { _id: "u1", studioName: " Lumen Studio ", name: "Ada" });
    if (r.url.endsWith("/team-members/invites/accept")) return jsonResponse(opts.accept?.status ?? 200, opts.accept?.body ?? {});
    return jsonResponse(404, { error: "not here" });
  });
}

/** Presses "Continue with Google"; the state the opened page carries. */
async function startSignIn(): Promise<string> {
  await act(async () => {
    await auth.signInWithGoogle();
  });
  const opened = host.calls.filter((c) => c.cmd === "shell:opener.openUrl").at(-1);
  return new URL(String(opened?.args?.url)).searchParams.get("state") ?? "";
}

async function openLink(address: string) {
  await act(async () => host.emit("deep-link://new-url", [address]));
  await settle();
}

beforeEach(() => {
  host = installFakeHost();
  host.handlers["shell:opener.openUrl"] = () => null;
  host.handlers["shell:dialog.message"] = () => true;
  localStorage.clear();
});
afterEach(() => act(async () => root.unmount()));

describe("sign-in and start-up", () => {
  it("starts signed out without a token", async () => {
    service();
    await mount();
    expect(auth).toMatchObject({ isLoading: false, isAuthenticated: false, error: null });
  });

  it("the code link of the sign-in this window started is exchanged with the launch key, stored and signs in", async () => {
    service();
    configureSettings({ launchKey: "k1" });
    await mount();
    const state = await startSignIn();
    const opened = new URL(String(host.calls.find((c) => c.cmd === "shell:opener.openUrl")?.args?.url));
    expect(opened.pathname).toBe("/auth/google/start");
    expect(Object.fromEntries(opened.searchParams)).toEqual({ redirect_scheme: "pelgo", state, launch_key: "k1" });
    expect(state).toMatch(/^[\w-]{32}$/);
    await openLink(`pelgo://auth?code=abc&state=${state}`);
    const exchange = seen.find((r) => r.url.endsWith("/auth/exchange"));
    expect(JSON.parse(String(exchange?.body))).toEqual({ code: "abc", launch_key: "k1" });
    expect(exchange?.headers.authorization).toBeUndefined();
    expect(host.store.get(AUTH_TOKENS_KEY)).toEqual({ token: fresh, refreshToken: "r-new" });
    expect(auth).toMatchObject({ isAuthenticated: true, userDisplayName: "Lumen Studio" });
  });

  it("a token-pair link arriving later is stored without an exchange; profile failure falls back to the token", async () => {
    service({ me: 500 });
    await mount();
    const state = await startSignIn();
    await openLink(`pelgo://auth?token=${fresh}&refresh_token=r2&state=${state}`);
    expect(seen.some((r) => r.url.endsWith("/auth/exchange"))).toBe(false);
    expect(auth).toMatchObject({ isAuthenticated: true, userDisplayName: "Token Name", user: null });
  });

  it.each([
    ["confirmed: stored, and acceptance waits for a session", true, "inv-1"],
    ["declined: forgotten", false, null],
  ])("an invitation link asks first; %s", async (_n, answer, stored) => {
    service();
    host.handlers["shell:dialog.message"] = (a) => (a.ask === true ? answer : null);
    await mount();
    await act(async () => host.emit("deep-link://new-url", "pelgo://invite?token=inv-1"));
    await settle();
    expect(host.calls.some((c) => c.cmd === "shell:dialog.message")).toBe(true);
    expect(auth.isAuthenticated).toBe(false);
    expect(localStorage.getItem(PENDING_INVITE_KEY)).toBe(stored);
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
    await mount();
    await openLink(`pelgo://auth?code=zzz&state=${await startSignIn()}`);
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

    await openLink(`pelgo://auth?token=${fresh}&refresh_token=r&state=${await startSignIn()}`);
    expect(auth.isAuthenticated).toBe(true);
    seen = routeFetch(() => jsonResponse(401, { error: "expired" }));
    await act(async () => {
      await auth.refreshUser();
    });
    await settle();
    expect(auth).toMatchObject({ isAuthenticated: false, error: "Session expired. Please sign in again." });
  });
});

describe("links nobody here asked for", () => {
  it.each([
    ["at start-up, before any sign-in began", "start", "pelgo://auth?code=abc"],
    ["with another state", "run", "pelgo://auth?code=abc&state=not-ours"],
    ["without a state", "run", `pelgo://auth?token=${fresh}&refresh_token=r9`],
    ["replayed after its sign-in ended", "replay", ""],
  ])("a sign-in link %s does not switch the signed-in account", async (_n, when, address) => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    service();
    if (when === "start") host.handlers["shell:deeplink.getCurrent"] = () => [address];
    await mount();
    if (when === "replay") {
      const link = `pelgo://auth?code=first&state=${await startSignIn()}`;
      await openLink(link);
      seen.length = 0;
      host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "kept" });
      await openLink(link);
    } else if (when === "run") {
      await startSignIn();
      await openLink(address);
    }
    expect(seen.some((r) => r.url.endsWith("/auth/exchange"))).toBe(false);
    expect((host.store.get(AUTH_TOKENS_KEY) as { refreshToken: string }).refreshToken).toBe(when === "replay" ? "kept" : "r");
    expect(auth).toMatchObject({ isAuthenticated: true, error: null });
  });

  it("signed out, an unasked-for link explains itself and signs nobody in", async () => {
    service();
    await mount();
    await openLink("pelgo://auth?code=abc&state=guess");
    expect(seen.some((r) => r.url.endsWith("/auth/exchange"))).toBe(false);
    expect(auth).toMatchObject({ isAuthenticated: false, error: FOREIGN_LINK_MESSAGE });
  });
});

describe("a session the service refuses ends on the sign-in screen", () => {
  it("a 401 from the profile at start-up", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    service({ me: 401 });
    await mount();
    expect(auth).toMatchObject({ isAuthenticated: false, isLoading: false, error: SESSION_EXPIRED_MESSAGE, user: null });
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
  });

  it("a 401 from the profile right after a sign-in link", async () => {
    service({ me: 401 });
    await mount();
    await openLink(`pelgo://auth?code=abc&state=${await startSignIn()}`);
    expect(auth).toMatchObject({ isAuthenticated: false, isLoading: false, error: SESSION_EXPIRED_MESSAGE });
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
  });

  it("a refused refresh at start-up keeps its message", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: makeToken({ exp: nowSeconds() - 120 }), refreshToken: "r" });
    service({ refresh: 401 });
    await mount();
    expect(seen.filter((r) => r.url.endsWith("/auth/refresh"))).toHaveLength(1);
    expect(auth).toMatchObject({ isAuthenticated: false, isLoading: false, error: SESSION_EXPIRED_MESSAGE });
  });
});

describe("the profile remembered from the last run", () => {
  const LAST_PROFILE = "pelgo_last_profile";
  const remember = (p: unknown) => localStorage.setItem(LAST_PROFILE, JSON.stringify(p));

  it("paints the signed-in state before /me answers, which then replaces it and is remembered", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    remember({ _id: "u1", studioName: "Old Name" });
    let answer: (r: Response) => void = () => {};
    seen = routeFetch((r) =>
      r.url.endsWith("/me")
        ? new Promise<Response>((done) => {
            answer = done;
          })
        : jsonResponse(200, {}),
    );
    await mount();
    expect(auth).toMatchObject({ isAuthenticated: true, isLoading: false, userDisplayName: "Old Name" });
    await act(async () => answer(jsonResponse(200, { _id: "u1", studioName: "New Name" })));
    await settle();
    expect(auth.userDisplayName).toBe("New Name");
    expect(JSON.parse(localStorage.getItem(LAST_PROFILE) ?? "null")).toEqual({ _id: "u1", studioName: "New Name" });
  });

  it.each([
    ["a 401 signs out with the expiry message and forgets it", 401, false, SESSION_EXPIRED_MESSAGE, null],
    ["a failure keeps it on screen", 500, true, null, "Old Name"],
  ])("/me after a remembered start: %s", async (_n, me, signedIn, error, name) => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    remember({ _id: "u1", studioName: "Old Name" });
    service({ me });
    await mount();
    expect(auth).toMatchObject({ isAuthenticated: signedIn, error, userDisplayName: name });
    expect(localStorage.getItem(LAST_PROFILE) !== null).toBe(signedIn);
  });

  it.each([
    ["without a stored session", false, { _id: "u1" }],
    ["when it is not a profile", true, { name: "no id" }],
  ])("is not used %s", async (_n, stored, profile) => {
    if (stored) host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    remember(profile);
    let asked = false;
    seen = routeFetch((r) => {
      asked ||= r.url.endsWith("/me");
      return new Promise<Response>(() => {});
    });
    await mount();
    expect(auth).toMatchObject({ isAuthenticated: false, isLoading: stored && asked });
  });

  it.each([
    ["no tokens: the sign-in screen", false, false, { isAuthenticated: false, isLoading: false }],
    ["tokens: the remembered profile", true, true, { isAuthenticated: true, userDisplayName: "Old Name" }],
  ])("the main window that knows its stored session first renders %s", async (_n, storedSession, tokens, first) => {
    if (tokens) host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    remember({ _id: "u1", studioName: "Old Name" });
    service();
    await mount(storedSession);
    expect(rendered[0]).toMatchObject(first);
    expect(rendered.some((a) => a.isLoading)).toBe(false);
    expect(auth.isAuthenticated).toBe(tokens);
  });

  it("a remembered start whose tokens are gone by the check ends signed out", async () => {
    remember({ _id: "u1", studioName: "Old Name" });
    service();
    await mount(true);
    expect(rendered[0]).toMatchObject({ isAuthenticated: true, userDisplayName: "Old Name" });
    expect(auth).toMatchObject({ isAuthenticated: false, isLoading: false });
  });

  it("sign-out forgets it", async () => {
    host.store.set(AUTH_TOKENS_KEY, { token: fresh, refreshToken: "r" });
    service();
    await mount();
    expect(localStorage.getItem(LAST_PROFILE)).not.toBeNull();
    await act(async () => {
      await auth.signOut();
    });
    expect(localStorage.getItem(LAST_PROFILE)).toBeNull();
  });
});
