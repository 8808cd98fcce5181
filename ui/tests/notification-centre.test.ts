import { describe, expect, it, vi } from "vitest";
import type { AppNotification, NotificationPage } from "../src/service/endpoints/notifications";
import { NotificationCentre, RECONNECT_MS, type CentreDeps } from "../src/shell/notifications/controller";
import { dataCache } from "../src/service/cache";
import type { SseEvent } from "../src/service/sse";

const flush = () => new Promise((r) => setTimeout(r, 0));
const note = (id: string, minutesAgo: number, extra: Partial<AppNotification> = {}): AppNotification => ({
  id,
  type: "booking.requested",
  title: id,
  createdAt: new Date(Date.now() - minutesAgo * 60_000).toISOString(),
  readAt: null,
  ...extra,
});

/** A centre whose stream, timers and service are under the test's hand. */
function harness(firstPage: AppNotification[], opts: { count?: number } = {}) {
  const streams: { onOpen: () => void; onEvent: (e: SseEvent) => void; fail: (e: Error) => void; signal: AbortSignal }[] = [];
  const timers: { fn: () => void; ms: number }[] = [];
  const alerts: AppNotification[] = [];
  const listCalls: Parameters<CentreDeps["api"]["listNotifications"]>[0][] = [];
  let server = [...firstPage];
  const api: CentreDeps["api"] = {
    listNotifications: vi.fn(async (p) => {
      listCalls.push(p);
      const page: NotificationPage = p.since
        ? { notifications: server.filter((n) => n.id > p.since!), next_cursor: null }
        : { notifications: server.slice(0, 40), next_cursor: server.length > 40 ? "c40" : null };
      return page;
    }),
    unreadCount: vi.fn(async () => opts.count ?? server.filter((n) => !n.readAt).length),
    markRead: vi.fn(async () => null),
    markAllRead: vi.fn(async () => {}),
    deleteNotification: vi.fn(async () => {}),
  };
  const centre = new NotificationCentre({
    api,
    openStream: (signal, onOpen, onEvent) =>
      new Promise<void>((_resolve, reject) => {
        streams.push({ onOpen, onEvent, fail: reject, signal });
      }),
    alert: (n) => alerts.push(n),
    setTimer: (fn, ms) => (timers.push({ fn, ms }), timers.length),
    clearTimer: () => {},
  });
  return { centre, streams, timers, alerts, api, listCalls, setServer: (l: AppNotification[]) => (server = l) };
}

describe("notification centre", () => {
  it("loads the first page and count, then opens the stream", async () => {
    const h = harness([note("n2", 1), note("n1", 5, { readAt: "2026-01-01" })]);
    await h.centre.start();
    expect(h.centre.snapshot.items.map((n) => n.id)).toEqual(["n2", "n1"]);
    expect(h.centre.snapshot.unread).toBe(1);
    expect(h.listCalls[0]).toEqual({ limit: 40 });
    expect(h.streams).toHaveLength(1);
  });

  it("reconnects 4 s after each failure, three failures three reconnections", async () => {
    const h = harness([]);
    await h.centre.start();
    for (let i = 0; i < 3; i++) {
      h.streams[i]!.fail(new Error("SSE failed (502)"));
      await flush();
      expect(h.timers).toHaveLength(i + 1);
      expect(h.timers[i]!.ms).toBe(RECONNECT_MS);
      h.timers[i]!.fn();
      expect(h.streams).toHaveLength(i + 2);
    }
  });

  it("does not reconnect after stop, and stop aborts the stream", async () => {
    const h = harness([]);
    await h.centre.start();
    h.centre.stop();
    expect(h.streams[0]!.signal.aborted).toBe(true);
    h.streams[0]!.fail(new Error("aborted"));
    await flush();
    expect(h.timers).toHaveLength(0);
  });

  it("after a reconnection fetches what arrived since the newest id, without duplicates", async () => {
    const h = harness([note("n1", 10)]);
    await h.centre.start();
    h.streams[0]!.fail(new Error("dropped"));
    await flush();
    h.setServer([note("n3", 1), note("n2", 2), note("n1", 10)]);
    h.timers[0]!.fn();
    h.streams[1]!.onOpen();
    await flush();
    await flush();
    expect(h.listCalls.at(-1)).toEqual({ since: "n1", limit: 40 });
    expect(h.centre.snapshot.items.map((n) => n.id)).toEqual(["n3", "n2", "n1"]);
    expect(h.centre.snapshot.unread).toBe(3);
  });

  it("counts and alerts each live unread notification once; desktopAlert false stays quiet", async () => {
    const h = harness([]);
    await h.centre.start();
    const live = vi.fn();
    window.addEventListener("notifications:live", live);
    const send = (n: AppNotification) => h.streams[0]!.onEvent({ event: "notification", data: n, id: null });
    send(note("a", 0));
    send(note("b", 0));
    send(note("b", 0));
    send(note("c", 0, { desktopAlert: false }));
    h.streams[0]!.onEvent({ event: "message", data: note("d", 0), id: null });
    expect(h.alerts.map((n) => n.id)).toEqual(["a", "b"]);
    expect(h.centre.snapshot.unread).toBe(3);
    expect(live).toHaveBeenCalledTimes(4);
    window.removeEventListener("notifications:live", live);
  });

  it("applies side effects: a payment drops the money dashboards and the booking", async () => {
    const h = harness([]);
    await h.centre.start();
    dataCache.set("money:dashboard::", 1);
    dataCache.set("bookings:detail:b9", 1);
    dataCache.set("leads:inquiries", 1);
    h.centre.receive(note("p", 0, { type: "payment.received", bookingId: "b9" }));
    expect(dataCache.has("money:dashboard::")).toBe(false);
    expect(dataCache.has("bookings:detail:b9")).toBe(false);
    expect(dataCache.has("leads:inquiries")).toBe(true);
  });

  it("undoes optimistic changes the service refuses", async () => {
    const h = harness([note("n2", 1), note("n1", 2)]);
    await h.centre.start();
    vi.mocked(h.api.markRead).mockRejectedValueOnce(new Error("500"));
    await h.centre.markRead("n2");
    expect(h.centre.snapshot.items.find((n) => n.id === "n2")?.readAt).toBeNull();
    expect(h.centre.snapshot.unread).toBe(2);

    vi.mocked(h.api.markAllRead).mockRejectedValueOnce(new Error("500"));
    await h.centre.markAllRead();
    expect(h.centre.snapshot.items.every((n) => !n.readAt)).toBe(true);

    vi.mocked(h.api.deleteNotification).mockRejectedValueOnce(new Error("500"));
    await expect(h.centre.remove("n1")).rejects.toThrow("Could not delete notification");
    expect(h.centre.snapshot.items.map((n) => n.id)).toEqual(["n2", "n1"]);
  });

  it("never lowers the count below zero", async () => {
    const h = harness([note("n1", 1)], { count: 0 });
    await h.centre.start();
    await h.centre.markRead("n1");
    expect(h.centre.snapshot.unread).toBe(0);
  });
});
