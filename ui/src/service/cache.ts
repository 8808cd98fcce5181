// In-memory response caches: screens draw `peek`ed data at once, then `fetch` to bring it up to date.

export interface CacheEntry<T = unknown> {
  data: T;
  ts: number;
}

/** "set": new data under the key; "drop": the entry (or its load in flight) is gone. */
export interface CacheChange {
  key: string;
  kind: "set" | "drop";
}

interface Inflight {
  promise: Promise<unknown>;
  controller: AbortController;
  /** Callers that can still use the answer; Infinity once a caller came without a signal. */
  holders: number;
}

function abortError(): DOMException {
  return new DOMException("The operation was aborted.", "AbortError");
}

export class ResponseCache {
  private readonly entries = new Map<string, CacheEntry>();
  private readonly inflight = new Map<string, Inflight>();
  private readonly listeners = new Set<(change: CacheChange) => void>();

  get<T>(key: string): CacheEntry<T> | undefined {
    return this.entries.get(key) as CacheEntry<T> | undefined;
  }

  peek<T>(key: string): T | undefined {
    return this.get<T>(key)?.data;
  }

  set<T>(key: string, data: T): void {
    this.entries.set(key, { data, ts: Date.now() });
    this.notify({ key, kind: "set" });
  }

  has(key: string): boolean {
    return this.entries.has(key);
  }

  invalidate(key: string): void {
    const had = this.entries.delete(key);
    if (this.inflight.delete(key) || had) this.notify({ key, kind: "drop" });
  }

  invalidatePrefix(prefix: string): void {
    const keys = new Set([...this.entries.keys(), ...this.inflight.keys()].filter((k) => k.startsWith(prefix)));
    for (const k of keys) this.invalidate(k);
  }

  clear(): void {
    for (const k of new Set([...this.entries.keys(), ...this.inflight.keys()])) this.invalidate(k);
  }

  /** Calls `listener` on every change until the returned function is called. */
  subscribe(listener: (change: CacheChange) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Loads `key`, sharing a load already in flight. With a `signal`, the caller may walk
   * away: its promise rejects with an abort error, and when every caller of the load has
   * walked away the load itself is aborted and forgotten.
   */
  fetch<T>(key: string, loader: (signal: AbortSignal) => Promise<T>, signal?: AbortSignal): Promise<T> {
    if (signal?.aborted) return Promise.reject(abortError());
    const load = this.inflight.get(key) ?? this.start(key, loader);
    if (!signal) {
      load.holders = Infinity;
      return load.promise as Promise<T>;
    }
    load.holders += 1;
    return new Promise<T>((resolve, reject) => {
      const onAbort = () => {
        load.holders -= 1;
        if (load.holders === 0 && this.inflight.get(key) === load) {
          this.inflight.delete(key);
          load.controller.abort();
        }
        reject(abortError());
      };
      signal.addEventListener("abort", onAbort, { once: true });
      load.promise.then(
        (v) => (signal.removeEventListener("abort", onAbort), resolve(v as T)),
        (e: unknown) => (signal.removeEventListener("abort", onAbort), reject(e instanceof Error ? e : new Error(String(e)))),
      );
    });
  }

  private start<T>(key: string, loader: (signal: AbortSignal) => Promise<T>): Inflight {
    const controller = new AbortController();
    const load: Inflight = { promise: Promise.resolve(), controller, holders: 0 };
    load.promise = loader(controller.signal).then((data) => {
      // A load dropped by `invalidate` while in flight must not write stale data back.
      if (this.inflight.get(key) === load) {
        this.inflight.delete(key);
        this.set(key, data);
      }
      return data;
    });
    const forget = () => {
      if (this.inflight.get(key) === load) this.inflight.delete(key);
    };
    load.promise.then(forget, forget);
    this.inflight.set(key, load);
    return load;
  }

  private notify(change: CacheChange): void {
    for (const l of [...this.listeners]) l(change);
  }
}

export const dataCache = new ResponseCache();
export const homeCache = new ResponseCache();

export const cacheKeys = {
  clientsList: (limit?: number, skip?: number) => (limit === undefined && skip === undefined ? "clients:list" : `clients:list:${limit ?? ""}:${skip ?? ""}`),
  clientDetail: (id: string) => `clients:detail:${id}`,
  clientBookings: (id: string) => `clients:bookings:${id}`,
  bookingsOwn: "bookings:own",
  bookingsShared: "bookings:shared",
  bookingsGroup: (group: string) => `bookings:group:${group}`,
  bookingsSearch: (query: string) => `bookings:search:${query.trim().toLowerCase()}`,
  bookingDetail: (id: string) => `bookings:detail:${id}`,
  bookingsCalendar: (month: string) => `bookings:calendar:${month}`,
  schedulingAvailability: "scheduling:availability",
  /** The rate card's packages and add-ons, offered by the booking form. */
  rateCardServices: "rateCard:services",
  rateCardExtras: "rateCard:extras",
  leadsStatus: (status = "active") => `leads:status:${status}`,
  leadsInquiries: "leads:inquiries",
  moneyDashboard: (from?: string, to?: string) => `money:dashboard:${from ?? ""}:${to ?? ""}`,
  moneyExpenses: (from: string, to: string) => `money:expenses:${from}:${to}`,
  moneyCategories: "money:categories",
  /** A team member's expenses in another studio, one page of a range. */
  membershipExpenses: (membershipId: string, from: string, to: string, page: number) => `money:expenses:member:${membershipId}:${from}:${to}:${page}`,
  membershipCategories: (membershipId: string) => `money:categories:member:${membershipId}`,
  moneyBuckets: "money:buckets",
  moneyRules: "money:rules",
  /** Every bucket movement, or one bucket's. */
  moneyActivity: (bucketId?: string) => `money:activity:${bucketId ?? ""}`,
  moneyReportSettings: "money:report-settings",
  paymentSettings: "money:payment-settings",
  taxSettings: "money:tax-settings",
  /** The gallery list of a workspace ("own" or a membership id) for one search text. */
  galleryList: (workspace: string, search: string) => `galleries:list:${workspace}:${search.trim() || "__all__"}`,
  galleryDetail: (id: string) => `galleries:detail:${id}`,
  /** A booking's collections with their payment lock fields. */
  galleryCollections: (bookingId: string) => `galleries:collections:${bookingId}`,
  /** The bookings of a studio the user works for (first 100), to put a new gallery in. */
  membershipBookings: (membershipId: string) => `galleries:studio-bookings:${membershipId}`,
  /** A booking's gallery settings: the download PIN. */
  galleryPin: (bookingId: string) => `galleries:pin:${bookingId}`,
  galleryDefaults: "galleries:defaults",
  /** The global album list for one search, status and booking filter. */
  albumList: (search: string, status: string, bookingId: string) => `albums:list:${search.trim().toLowerCase()}:${status}:${bookingId}`,
  bookingAlbums: (bookingId: string) => `albums:booking:${bookingId}`,
  albumPhotos: (albumId: string, fileType: string) => `albums:photos:${albumId}:${fileType}`,
  albumAnalysis: (albumId: string) => `albums:analysis:${albumId}`,
  albumAutoSelect: (albumId: string, pages: number, photoCount?: number) => `albums:auto:${albumId}:${pages}:${photoCount ?? ""}`,
  albumProofing: (albumId: string) => `albums:proofing:${albumId}`,
  albumPublish: (albumId: string) => `albums:publish:${albumId}`,
  albumVersions: (albumId: string) => `albums:versions:${albumId}`,
  /** The album's saved draft on the service, for its preview. */
  albumDraft: (albumId: string) => `albums:draft:${albumId}`,
  /** The signed-in user's local album history (index lines). */
  albumHistory: "albums:history",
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

/** What lists galleries: the kept lists, and the booking's collections and booking records. */
export function invalidateGalleryLists(bookingId?: string): void {
  dataCache.invalidatePrefix("galleries:list:");
  if (bookingId) {
    dataCache.invalidate(cacheKeys.galleryCollections(bookingId));
    invalidateBooking(bookingId);
  }
}

/** After a change the service accepted: the detail loads again, and whatever lists the gallery. */
export function invalidateGallery(galleryId: string, bookingId?: string): void {
  dataCache.invalidate(cacheKeys.galleryDetail(galleryId));
  invalidateGalleryLists(bookingId);
}

/** "Refresh" in Galleries: the kept lists, details and collections load again. */
export function clearGalleryCaches(): void {
  dataCache.invalidatePrefix("galleries:");
}

/** Once an album's analysis completes: its photo list and auto-selections load again. */
export function invalidateAlbumPicks(albumId: string): void {
  dataCache.invalidatePrefix(`albums:photos:${albumId}:`);
  invalidateAutoSelection(albumId);
}

/** After a generation: the album's auto-selections are asked for again. */
export function invalidateAutoSelection(albumId: string): void {
  dataCache.invalidatePrefix(`albums:auto:${albumId}:`);
}

/** After an album was created, deleted or (un)published: the album lists load again. */
export function invalidateAlbumLists(bookingId: string): void {
  dataCache.invalidate(`albums:booking:${bookingId}`);
  dataCache.invalidatePrefix("albums:list:");
}

/** After money came in or went out: the figures, the buckets and their movements load again. */
export function invalidateMoney(): void {
  for (const p of ["money:dashboard:", "money:buckets", "money:activity:"]) dataCache.invalidatePrefix(p);
}

/** After an expense or a category changed; the dashboard's spent figures follow. */
export function invalidateExpenses(): void {
  for (const p of ["money:expenses:", "money:categories", "money:dashboard:"]) dataCache.invalidatePrefix(p);
}

/** At sign-out and at a workspace switch. */
export function clearResponseCaches(): void {
  dataCache.clear();
  homeCache.clear();
}
