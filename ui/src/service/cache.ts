// In-memory response caches: screens draw `peek`ed data at once, then `fetch` to bring it up to date.

export interface CacheEntry<T = unknown> {
  data: T;
  ts: number;
}

export class ResponseCache {
  private readonly entries = new Map<string, CacheEntry>();
  private readonly inflight = new Map<string, Promise<unknown>>();

  get<T>(key: string): CacheEntry<T> | undefined {
    return this.entries.get(key) as CacheEntry<T> | undefined;
  }

  peek<T>(key: string): T | undefined {
    return this.get<T>(key)?.data;
  }

  set<T>(key: string, data: T): void {
    this.entries.set(key, { data, ts: Date.now() });
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  invalidate(key: string): void {
    this.entries.delete(key);
    this.inflight.delete(key);
  }

  invalidatePrefix(prefix: string): void {
    for (const map of [this.entries, this.inflight] as const) {
      for (const k of [...map.keys()]) if (k.startsWith(prefix)) map.delete(k);
    }
  }

  clear(): void {
    this.entries.clear();
    this.inflight.clear();
  }

  fetch<T>(key: string, loader: () => Promise<T>): Promise<T> {
    const pending = this.inflight.get(key);
    if (pending) return pending as Promise<T>;
    const p: Promise<T> = loader().then(
      (data) => {
        // A load dropped by `invalidate` while in flight must not write stale data back.
        if (this.inflight.get(key) === p) this.set(key, data);
        return data;
      },
    );
    const forget = () => {
      if (this.inflight.get(key) === p) this.inflight.delete(key);
    };
    p.then(forget, forget);
    this.inflight.set(key, p);
    return p;
  }
}

export const dataCache = new ResponseCache();
export const homeCache = new ResponseCache();

export const cacheKeys = {
  clientsList: (limit?: number, skip?: number) =>
    limit === undefined && skip === undefined ? "clients:list" : `clients:list:${limit ?? ""}:${skip ?? ""}`,
  clientDetail: (id: string) => `clients:detail:${id}`,
  clientBookings: (id: string) => `clients:bookings:${id}`,
  bookingsOwn: "bookings:own",
  bookingsShared: "bookings:shared",
  bookingsGroup: (group: string) => `bookings:group:${group}`,
  bookingsSearch: (query: string) => `bookings:search:${query.trim().toLowerCase()}`,
  bookingDetail: (id: string) => `bookings:detail:${id}`,
  bookingsCalendar: (month: string) => `bookings:calendar:${month}`,
  leadsStatus: (status = "active") => `leads:status:${status}`,
  leadsInquiries: "leads:inquiries",
  moneyDashboard: (from?: string, to?: string) => `money:dashboard:${from ?? ""}:${to ?? ""}`,
  homeSelections: "home:selections",
  homeIntegrations: "home:integrations",
  homeIntegrationChannels: "home:integrationChannels",
  homeLeadCapture: "home:leadCapture",
  /** Whether one step of the setup checklist is done. */
  homeSetupStep: (step: string) => `home:setup:${step}`,
} as const;

export function invalidateBooking(id?: string, opts: { retainDetail?: boolean } = {}): void {
  if (id !== undefined && !opts.retainDetail) dataCache.invalidate(cacheKeys.bookingDetail(id));
  dataCache.invalidate(cacheKeys.bookingsOwn);
  dataCache.invalidate(cacheKeys.bookingsShared);
  for (const p of ["bookings:group:", "bookings:search:", "bookings:calendar:", "clients:bookings:", "money:dashboard:"]) {
    dataCache.invalidatePrefix(p);
  }
}

export function invalidateClient(id?: string): void {
  dataCache.invalidatePrefix("clients:list");
  if (id === undefined) {
    dataCache.invalidatePrefix("clients:detail:");
    dataCache.invalidatePrefix("clients:bookings:");
  } else {
    dataCache.invalidate(cacheKeys.clientDetail(id));
    dataCache.invalidate(cacheKeys.clientBookings(id));
  }
}

export function invalidateLeads(): void {
  dataCache.invalidatePrefix("leads:");
}

export function invalidateMoney(): void {
  dataCache.invalidatePrefix("money:dashboard:");
}

/** At sign-out and at a workspace switch. */
export function clearResponseCaches(): void {
  dataCache.clear();
  homeCache.clear();
}
