import { describe, expect, it } from "vitest";
import * as auth from "../../src/service/endpoints/auth";
import * as notifications from "../../src/service/endpoints/notifications";
import * as session from "../../src/service/endpoints/session";
import type { SseEvent } from "../../src/service/sse";
import { AUTH_TOKENS_KEY, SESSION_EXPIRED_EVENT } from "../../src/service/token";
import { configureSettings } from "../../src/service/settings";
import { SERVICE } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const pair = { token: "t2", refresh_token: "r2" };

describe("session and notification rows", () => {
  catalogueTable([
    row(() => auth.refreshTokens("r1"), "POST", "/auth/refresh", { refresh_token: "r1" }, pair),
    row(() => auth.exchangeCode("c1"), "POST", "/auth/exchange", { code: "c1" }, pair),
    row(() => session.getProfile(), "GET", "/me"),
    row(() => session.completeOnboarding("  Lumen Studio ", " Lagos "), "POST", "/onboarding/complete", [
      ["studioName", "Lumen Studio"],
      ["studioLocation", "Lagos"],
    ]),
    row(
      () => notifications.listNotifications({ cursor: "c9", limit: 40, since: "2026-01-01T00:00:00Z" }),
      "GET",
      "/notifications?cursor=c9&limit=40&since=2026-01-01T00%3A00%3A00Z",
    ),
    row(() => notifications.listNotifications({}), "GET", "/notifications"),
    row(() => notifications.unreadCount(), "GET", "/notifications/unread-count"),
    row(() => notifications.markRead("n1"), "POST", "/notifications/n1/read"),
    row(() => notifications.markAllRead(), "POST", "/notifications/read-all"),
    row(() => notifications.deleteNotification("n1"), "DELETE", "/notifications/n1"),
    row(() => notifications.getNotificationPreferences(), "GET", "/notifications/preferences"),
    row(() => notifications.updateNotificationPreferences({ email_digest: false }), "PATCH", "/notifications/preferences", {
      email_digest: false,
    }),
  ]);

  it("sign-in pages are addresses to open, with the state and the embedded service's launch key", () => {
    signedInHost();
    expect(auth.signInStartUrl("apple", "pelgo", "s1")).toBe(`${SERVICE}/auth/apple/start?redirect_scheme=pelgo&state=s1`);
    configureSettings({ launchKey: "k/1" });
    expect(auth.signInStartUrl("google", "pelgo", "s2")).toBe(`${SERVICE}/auth/google/start?redirect_scheme=pelgo&state=s2&launch_key=k%2F1`);
  });

  it("the code exchange carries the launch key when the service has one", async () => {
    signedInHost();
    configureSettings({ launchKey: "k1" });
    const sent = recordRequests(() => new Response(JSON.stringify(pair), { status: 200 }));
    await auth.exchangeCode("c1");
    expect(sent[0]?.body).toEqual({ code: "c1", launch_key: "k1" });
  });
});

describe("the live notification stream", () => {
  it("reads the stream with the bearer token until it ends", async () => {
    signedInHost();
    const sent = recordRequests(() => new Response('event: notification\ndata: {"id":"n1"}\n\n', { status: 200 }));
    const events: SseEvent[] = [];
    let opened = false;
    await notifications.openNotificationStream(
      new AbortController().signal,
      () => (opened = true),
      (e) => events.push(e),
    );
    expect(sent.map((s) => [s.method, s.path, s.headers.get("Accept")])).toEqual([["GET", "/notifications/stream", "text/event-stream"]]);
    expect(sent[0]?.headers.get("Authorization")).toMatch(/^Bearer /);
    expect(opened).toBe(true);
    expect(events).toEqual([{ event: "notification", data: { id: "n1" }, id: null }]);
  });

  it("opens nothing when signed out, and fails on a refused stream", async () => {
    const host = signedInHost();
    recordRequests(() => new Response("", { status: 502 }));
    await expect(
      notifications.openNotificationStream(
        new AbortController().signal,
        () => {},
        () => {},
      ),
    ).rejects.toThrow("SSE failed (502)");
    host.store.delete(AUTH_TOKENS_KEY);
    const sent = recordRequests();
    await notifications.openNotificationStream(
      new AbortController().signal,
      () => {},
      () => {},
    );
    expect(sent).toEqual([]);
  });
});

describe("session calls outside the JSON wrapper", () => {
  it("refresh and exchange carry no bearer token; onboarding carries only the token", async () => {
    signedInHost();
    const sent = recordRequests(() => new Response(JSON.stringify(pair), { status: 200 }));
    await auth.refreshTokens("r1");
    await session.completeOnboarding("A", "B");
    expect(sent[0]?.headers.has("Authorization")).toBe(false);
    expect(sent[1]?.headers.get("Authorization")).toMatch(/^Bearer /);
    expect(sent[1]?.headers.has("X-App-Platform")).toBe(false);
  });

  it.each([
    ["refresh refused", () => auth.refreshTokens("r1"), 401, "", "Refresh failed"],
    ["refresh without a pair", () => auth.refreshTokens("r1"), 200, '{"token":"only"}', "Refresh failed"],
    ["exchange refused", () => auth.exchangeCode("c1"), 400, "bad code", "Code exchange failed: 400 bad code"],
    ["onboarding refused with a message", () => session.completeOnboarding("A", "B"), 422, '{"message":"Name taken"}', "Name taken"],
    ["onboarding failed with no body", () => session.completeOnboarding("A", "B"), 500, "", "Request failed (500)"],
  ])("%s", async (_label, call, status, text, message) => {
    signedInHost();
    recordRequests(() => new Response(text, { status }));
    await expect(call()).rejects.toThrow(message);
  });

  it("a 401 on the onboarding form ends the session before raising", async () => {
    const host = signedInHost();
    let expired = 0;
    window.addEventListener(SESSION_EXPIRED_EVENT, () => expired++, { once: true });
    recordRequests(() => new Response('{"error":"Unauthorized"}', { status: 401 }));
    await expect(session.completeOnboarding("A", "B")).rejects.toThrow("Unauthorized");
    expect(host.store.has(AUTH_TOKENS_KEY)).toBe(false);
    expect(expired).toBe(1);
  });
});
