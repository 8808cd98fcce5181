import { beforeEach, describe, expect, it } from "vitest";
import {
  ResponseCache,
  cacheKeys,
  clearResponseCaches,
  dataCache,
  homeCache,
  invalidateBooking,
  invalidateClient,
  invalidateLeads,
  invalidateMoney,
} from "../src/service/cache";

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((a, b) => ((resolve = a), (reject = b)));
  return { promise, resolve, reject };
}

describe("ResponseCache.fetch", () => {
  it("shares one in-flight load per key and stores its result", async () => {
    const c = new ResponseCache();
    const d = deferred<string>();
    let loads = 0;
    const loader = () => (loads++, d.promise);
    const a = c.fetch("k", loader);
    const b = c.fetch("k", loader);
    expect(a).toBe(b);
    d.resolve("v");
    expect(await a).toBe("v");
    expect(loads).toBe(1);
    expect(c.peek("k")).toBe("v");
    // Settled: the next fetch loads again.
    await c.fetch("k", async () => "v2");
    expect(c.peek("k")).toBe("v2");
  });

  it("forgets a failed load without storing it, so the next fetch retries", async () => {
    const c = new ResponseCache();
    c.set("k", "old");
    await expect(c.fetch("k", () => Promise.reject(new Error("offline")))).rejects.toThrow("offline");
    expect(c.peek("k")).toBe("old");
    expect(await c.fetch("k", async () => "new")).toBe("new");
  });

  it("does not write back a load dropped by invalidate", async () => {
    const c = new ResponseCache();
    const d = deferred<string>();
    const p = c.fetch("k", () => d.promise);
    c.invalidate("k");
    const fresh = c.fetch("k", async () => "fresh");
    d.resolve("stale");
    await p;
    expect(await fresh).toBe("fresh");
    expect(c.peek("k")).toBe("fresh");
  });
});

describe("invalidation rules", () => {
  const all = [
    "clients:list",
    "clients:list:20:40",
    "clients:detail:c1",
    "clients:detail:c2",
    "clients:bookings:c1",
    "clients:bookings:c2",
    "bookings:own",
    "bookings:shared",
    "bookings:group:upcoming",
    "bookings:search:ada",
    "bookings:detail:b1",
    "bookings:detail:b2",
    "bookings:calendar:2026-12",
    "leads:status:active",
    "leads:inquiries",
    "money:dashboard::",
    "money:dashboard:2026-01-01:2026-12-31",
  ];
  beforeEach(() => {
    clearResponseCaches();
    for (const k of all) dataCache.set(k, 1);
  });
  const left = () => all.filter((k) => dataCache.has(k));

  it("after a booking changes", () => {
    invalidateBooking("b1");
    expect(left()).toEqual([
      "clients:list",
      "clients:list:20:40",
      "clients:detail:c1",
      "clients:detail:c2",
      "bookings:detail:b2",
      "leads:status:active",
      "leads:inquiries",
    ]);
    dataCache.set("bookings:detail:b1", 1);
    invalidateBooking("b1", { retainDetail: true });
    expect(dataCache.has("bookings:detail:b1")).toBe(true);
  });

  it("after a client changes, named or not", () => {
    invalidateClient("c1");
    expect(left().filter((k) => k.startsWith("clients:"))).toEqual(["clients:detail:c2", "clients:bookings:c2"]);
    invalidateClient();
    expect(left().filter((k) => k.startsWith("clients:"))).toEqual([]);
  });

  it("after leads and money change", () => {
    invalidateLeads();
    invalidateMoney();
    expect(left().some((k) => k.startsWith("leads:") || k.startsWith("money:"))).toBe(false);
    expect(left()).toContain("bookings:own");
  });

  it("clears both caches at sign-out", () => {
    homeCache.set(cacheKeys.homeSelections, []);
    clearResponseCaches();
    expect(left()).toEqual([]);
    expect(homeCache.has(cacheKeys.homeSelections)).toBe(false);
  });

  it("builds the keys the feature screens share", () => {
    expect(cacheKeys.clientsList()).toBe("clients:list");
    expect(cacheKeys.clientsList(20)).toBe("clients:list:20:");
    expect(cacheKeys.bookingsSearch("  Ada LOVELACE ")).toBe("bookings:search:ada lovelace");
    expect(cacheKeys.leadsStatus()).toBe("leads:status:active");
    expect(cacheKeys.moneyDashboard(undefined, "2026-12-31")).toBe("money:dashboard::2026-12-31");
  });
});
