// The notification centre drawer.
import { useMemo, useState } from "react";
import type { AppNotification } from "../../service/endpoints/notifications";
import { Icon } from "../icons";
import { useToast } from "../../lib/toast";
import { CATEGORIES, categoryOf, dayGroup, isUnread, type Category, type DayGroup } from "./model";
import { useNotifications } from "./NotificationsProvider";

const GROUPS: DayGroup[] = ["Today", "Yesterday", "This week", "Earlier"];

function timeLabel(createdAt?: string): string {
  const t = createdAt ? new Date(createdAt) : null;
  if (!t || Number.isNaN(t.getTime())) return "";
  const mins = Math.round((Date.now() - t.getTime()) / 60_000);
  if (mins < 1) return "now";
  if (mins < 60) return `${mins}m`;
  if (mins < 24 * 60) return `${Math.round(mins / 60)}h`;
  return t.toLocaleDateString(undefined, { month: "short", day: "numeric" });
}

function hasAction(n: AppNotification, a: string): boolean {
  return (n.actions ?? []).includes(a);
}

export function NotificationPanel({ onClose, onOpen }: { onClose: () => void; onOpen: (n: AppNotification) => void }) {
  const nc = useNotifications();
  const toast = useToast();
  const [filter, setFilter] = useState<Category | "All">("All");
  const [loadingOlder, setLoadingOlder] = useState(false);

  const groups = useMemo(() => {
    const shown = nc.items.filter((n) => filter === "All" || categoryOf(n.type) === filter);
    const map = new Map<DayGroup, AppNotification[]>();
    for (const n of shown) {
      const g = dayGroup(n.createdAt);
      map.set(g, [...(map.get(g) ?? []), n]);
    }
    return GROUPS.filter((g) => map.has(g)).map((g) => ({ group: g, items: map.get(g) ?? [] }));
  }, [nc.items, filter]);

  const remove = (id: string) => nc.centre.remove(id).catch((e: unknown) => toast(e instanceof Error ? e.message : "Could not delete notification", "error"));
  const older = async () => {
    setLoadingOlder(true);
    try {
      await nc.centre.loadOlder();
    } catch {
      toast("Could not load notifications", "error");
    } finally {
      setLoadingOlder(false);
    }
  };

  return (
    <div className="drawer-backdrop" onClick={onClose}>
      <aside className="drawer" role="dialog" aria-label="Notifications" onClick={(e) => e.stopPropagation()}>
        <header className="drawer-head">
          <div>
            <div className="eyebrow">Inbox</div>
            <h2>Notifications</h2>
          </div>
          <div className="row">
            <button className="btn ghost small" onClick={() => void nc.centre.markAllRead()} disabled={nc.unread === 0}>
              Mark all read
            </button>
            <button className="icon-btn" aria-label="Close" onClick={onClose}>
              <Icon name="x" />
            </button>
          </div>
        </header>
        <div className="filter-row" role="tablist" aria-label="Filter notifications">
          {(["All", ...CATEGORIES] as const).map((c) => (
            <button key={c} role="tab" aria-selected={filter === c} className={`chip ${filter === c ? "on" : ""}`} onClick={() => setFilter(c)}>
              {c}
            </button>
          ))}
        </div>
        <div className="drawer-body">
          {nc.loading ? (
            <div className="empty small">Loading…</div>
          ) : groups.length === 0 ? (
            <div className="empty small">
              <Icon name="bell" size={28} />
              <strong>You’re all caught up</strong>
              <span className="muted">New activity will show up here.</span>
            </div>
          ) : (
            groups.map(({ group, items }) => (
              <section key={group} className="notif-group">
                <h3>{group}</h3>
                {items.map((n) => (
                  <article key={n.id} className={`notif ${isUnread(n) ? "unread" : ""}`} data-testid="notification-item">
                    <button className="notif-main" onClick={() => onOpen(n)}>
                      <span className={`notif-dot cat-${categoryOf(n.type).toLowerCase()}`} />
                      <span className="notif-text">
                        <span className="notif-title">{(n.title ?? "").trim() || "Pelgo"}</span>
                        {n.body && <span className="notif-body">{n.body}</span>}
                        <span className="notif-time">{timeLabel(n.createdAt)}</span>
                      </span>
                    </button>
                    <div className="notif-actions">
                      {n.meta?.resolution ? (
                        <span className="pill">{n.meta.resolution}</span>
                      ) : (
                        <>
                          {hasAction(n, "accept") && (
                            <button className="btn primary small" onClick={() => void nc.respond(n, "accept")}>
                              Accept
                            </button>
                          )}
                          {hasAction(n, "approve") && (
                            <button className="btn primary small" onClick={() => void nc.respond(n, "accept")}>
                              Approve
                            </button>
                          )}
                          {hasAction(n, "decline") && (
                            <button className="btn ghost small" onClick={() => void nc.respond(n, "decline")}>
                              Decline
                            </button>
                          )}
                          {hasAction(n, "view") && (
                            <button className="btn ghost small" onClick={() => onOpen(n)}>
                              View
                            </button>
                          )}
                        </>
                      )}
                      <button className="icon-btn small" aria-label="Remove notification" title="Remove" onClick={() => void remove(n.id)}>
                        <Icon name="trash" size={15} />
                      </button>
                    </div>
                  </article>
                ))}
              </section>
            ))
          )}
          {nc.nextCursor && !nc.loading && (
            <button className="btn ghost wide" onClick={() => void older()} disabled={loadingOlder}>
              {loadingOlder ? "Loading…" : "Load older notifications"}
            </button>
          )}
        </div>
      </aside>
    </div>
  );
}
