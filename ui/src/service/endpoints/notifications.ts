import { apiRequest, json } from "../api";
import { buildQuery } from "../query";

export interface NotificationHref {
  tab?: string;
  bookingId?: string;
  eventId?: string;
  memberId?: string;
  leadId?: string;
}

export interface NotificationMeta {
  albumId?: string;
  spreadKey?: string;
  commentId?: string;
  fileName?: string;
  fileNames?: string[];
  notesCount?: number;
  leadId?: string;
  leadHandle?: string;
  resolution?: string;
}

export interface AppNotification {
  id: string;
  type: string;
  title?: string;
  body?: string;
  createdAt?: string;
  readAt?: string | null;
  desktopAlert?: boolean;
  bookingId?: string;
  eventId?: string;
  memberId?: string;
  entityType?: string;
  entityId?: string;
  href?: NotificationHref | null;
  meta?: NotificationMeta | null;
  actions?: string[];
}

export interface NotificationPage {
  notifications: AppNotification[];
  next_cursor: string | null;
}

export async function listNotifications(p: { cursor?: string; limit?: number; since?: string }): Promise<NotificationPage> {
  const body = await json<Partial<NotificationPage>>(
    await apiRequest(`/notifications${buildQuery({ cursor: p.cursor, limit: p.limit, since: p.since })}`),
  );
  return { notifications: body?.notifications ?? [], next_cursor: body?.next_cursor ?? null };
}

export async function unreadCount(): Promise<number> {
  const body = await json<{ count?: number }>(await apiRequest("/notifications/unread-count"));
  return typeof body?.count === "number" ? body.count : 0;
}

export async function markRead(id: string): Promise<AppNotification | null> {
  const body = await json<{ notification?: AppNotification } & Partial<AppNotification>>(
    await apiRequest(`/notifications/${id}/read`, { method: "POST" }),
  );
  if (!body) return null;
  return body.notification ?? (typeof body.id === "string" ? (body as AppNotification) : null);
}

export async function markAllRead(): Promise<void> {
  await apiRequest("/notifications/read-all", { method: "POST" });
}

export async function deleteNotification(id: string): Promise<void> {
  await apiRequest(`/notifications/${id}`, { method: "DELETE" });
}
