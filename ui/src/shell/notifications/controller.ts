// The notification centre's state: first page, live stream with reconnection, optimistic changes.
import type { SseEvent } from "../../service/sse";
import * as api from "../../service/endpoints/notifications";
import type { AppNotification } from "../../service/endpoints/notifications";
import { invalidateBooking, invalidateLeads, invalidateMoney } from "../../service/cache";
import { isUnread, mergeNotifications, sideEffectsOf } from "./model";

export const PAGE_SIZE = 40;
export const RECONNECT_MS = 4_000;
export const LIVE_EVENT = "notifications:live";
export const GALLERIES_RELOAD_EVENT = "galleries:reload";

export interface CentreState {
  items: AppNotification[];
  unread: number;
  loading: boolean;
  nextCursor: string | null;
  connected: boolean;
}

export interface CentreDeps {
  api: Pick<typeof api, "listNotifications" | "unreadCount" | "markRead" | "markAllRead" | "deleteNotification">;
  /** Reads the stream until it ends; rejects on failure. */
  openStream: (signal: AbortSignal, onOpen: () => void, onEvent: (e: SseEvent) => void) => Promise<void>;
  alert: (n: AppNotification) => void;
  setTimer: (fn: () => void, ms: number) => unknown;
  clearTimer: (t: unknown) => void;
}

export const defaultStream: CentreDeps["openStream"] = api.openNotificationStream;

function applySideEffects(n: AppNotification): void {
  const fx = sideEffectsOf(n);
  if (fx.money) invalidateMoney();
  if (fx.booking !== undefined) invalidateBooking(fx.booking ?? undefined);
  if (fx.leads) invalidateLeads();
  if (fx.reloadGalleries) window.dispatchEvent(new CustomEvent(GALLERIES_RELOAD_EVENT, { detail: n }));
}

export class NotificationCentre {
  private state: CentreState = { items: [], unread: 0, loading: false, nextCursor: null, connected: false };
  private listeners = new Set<(s: CentreState) => void>();
  private abort: AbortController | null = null;
  private reconnectTimer: unknown = null;
  private running = false;

  constructor(private readonly deps: CentreDeps) {}

  get snapshot(): CentreState {
    return this.state;
  }

  subscribe(fn: (s: CentreState) => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }

  private update(patch: Partial<CentreState>): void {
    this.state = { ...this.state, ...patch };
    for (const l of this.listeners) l(this.state);
  }

  private newestId(): string | undefined {
    return this.state.items[0]?.id;
  }

  async start(): Promise<void> {
    this.running = true;
    this.update({ items: [], unread: 0, loading: true, nextCursor: null });
    await this.reloadAll();
    if (this.running) this.connect();
  }

  stop(): void {
    this.running = false;
    this.abort?.abort();
    this.abort = null;
    if (this.reconnectTimer !== null) this.deps.clearTimer(this.reconnectTimer);
    this.reconnectTimer = null;
    this.update({ connected: false });
  }

  async reloadAll(): Promise<void> {
    try {
      const [page, count] = await Promise.all([this.deps.api.listNotifications({ limit: PAGE_SIZE }), this.deps.api.unreadCount()]);
      if (!this.running) return;
      this.update({ items: mergeNotifications([], page.notifications), nextCursor: page.next_cursor, unread: count, loading: false });
    } catch (e) {
      console.warn("[notifications] load failed", e);
      this.update({ loading: false });
    }
  }

  async reloadCount(): Promise<void> {
    try {
      this.update({ unread: await this.deps.api.unreadCount() });
    } catch {
      /* keeps the last count */
    }
  }

  private connect(): void {
    if (!this.running) return;
    const controller = new AbortController();
    this.abort = controller;
    this.deps
      .openStream(
        controller.signal,
        () => {
          this.update({ connected: true });
          void this.catchUp();
        },
        (e) => {
          if (e.event === "notification" && typeof e.data === "object" && e.data !== null) {
            this.receive(e.data as AppNotification);
          }
        },
      )
      .then(
        () => this.streamEnded(controller, null),
        (err: unknown) => this.streamEnded(controller, err),
      );
  }

  private streamEnded(controller: AbortController, err: unknown): void {
    if (controller.signal.aborted || !this.running) return;
    if (err) console.warn("[notifications] stream failed", err);
    this.update({ connected: false });
    this.reconnectTimer = this.deps.setTimer(() => {
      this.reconnectTimer = null;
      this.connect();
    }, RECONNECT_MS);
  }

  /** After (re)connecting, fetch what arrived while the stream was down. */
  private async catchUp(): Promise<void> {
    const since = this.newestId();
    if (!since) return;
    try {
      const page = await this.deps.api.listNotifications({ since, limit: PAGE_SIZE });
      const known = new Set(this.state.items.map((n) => n.id));
      this.update({ items: mergeNotifications(this.state.items, page.notifications) });
      for (const n of page.notifications) if (!known.has(n.id)) applySideEffects(n);
      await this.reloadCount();
    } catch {
      await this.reloadAll();
    }
  }

  receive(n: AppNotification): void {
    if (typeof n.id !== "string" || typeof n.type !== "string") return;
    const before = this.state.items.find((x) => x.id === n.id);
    this.update({ items: mergeNotifications(this.state.items, [n]) });
    if (isUnread(n) && !(before && isUnread(before))) {
      this.update({ unread: this.state.unread + 1 });
      if (n.desktopAlert !== false) this.deps.alert(n);
    }
    applySideEffects(n);
    window.dispatchEvent(new CustomEvent(LIVE_EVENT, { detail: n }));
  }

  async loadOlder(): Promise<void> {
    const cursor = this.state.nextCursor;
    if (!cursor) return;
    const page = await this.deps.api.listNotifications({ cursor, limit: PAGE_SIZE });
    this.update({ items: mergeNotifications(this.state.items, page.notifications), nextCursor: page.next_cursor });
  }

  async markRead(id: string): Promise<void> {
    const target = this.state.items.find((n) => n.id === id);
    if (!target || !isUnread(target)) return;
    const readAt = new Date().toISOString();
    this.update({
      items: this.state.items.map((n) => (n.id === id ? { ...n, readAt } : n)),
      unread: Math.max(0, this.state.unread - 1),
    });
    try {
      const answer = await this.deps.api.markRead(id);
      if (answer) this.update({ items: mergeNotifications(this.state.items, [answer]) });
    } catch {
      this.update({ items: this.state.items.map((n) => (n.id === id ? { ...n, readAt: target.readAt ?? null } : n)) });
      await this.reloadCount();
    }
  }

  async markAllRead(): Promise<void> {
    const old = this.state.items;
    const readAt = new Date().toISOString();
    this.update({ items: old.map((n) => (isUnread(n) ? { ...n, readAt } : n)), unread: 0 });
    try {
      await this.deps.api.markAllRead();
    } catch {
      this.update({ items: old });
      await this.reloadCount();
    }
  }

  async remove(id: string): Promise<void> {
    const target = this.state.items.find((n) => n.id === id);
    if (!target) return;
    this.update({
      items: this.state.items.filter((n) => n.id !== id),
      unread: isUnread(target) ? Math.max(0, this.state.unread - 1) : this.state.unread,
    });
    try {
      await this.deps.api.deleteNotification(id);
    } catch {
      await this.reloadAll();
      throw new Error("Could not delete notification");
    }
  }

  /** Records how an invitation or request was answered: resolution shown, actions reduced to open. */
  resolve(id: string, resolution: string): void {
    this.update({
      items: this.state.items.map((n) => (n.id === id ? { ...n, meta: { ...n.meta, resolution }, actions: ["open"] } : n)),
    });
  }
}
