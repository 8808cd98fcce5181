import { getAccessToken } from "../session";
import { settings } from "../settings";
import { readEventStream, type SseEvent } from "../sse";
import { field, text } from "../normalize";
import { asRecord } from "../../lib/json";
import { listIn, recordIn } from "./answers";
import { getJson, send } from "./request";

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
  const body = asRecord(await getJson("/notifications", { cursor: p.cursor, limit: p.limit, since: p.since }));
  return { notifications: listIn<AppNotification>(body, "notifications"), next_cursor: text(field(body, "nextCursor")) ?? null };
}

export async function unreadCount(): Promise<number> {
  const count = asRecord(await getJson("/notifications/unread-count")).count;
  return typeof count === "number" ? count : 0;
}

/** The updated notification, answered bare or under `notification`; null when neither. */
export async function markRead(id: string): Promise<AppNotification | null> {
  const n = recordIn(await send("POST", `/notifications/${id}/read`), "notification");
  return typeof n.id === "string" ? (n as unknown as AppNotification) : null;
}

export async function markAllRead(): Promise<void> {
  await send("POST", "/notifications/read-all");
}

export async function deleteNotification(id: string): Promise<void> {
  await send("DELETE", `/notifications/${id}`);
}

/** Reads the live stream until it ends or `signal` aborts; nothing when signed out. */
export async function openNotificationStream(signal: AbortSignal, onOpen: () => void, onEvent: (e: SseEvent) => void): Promise<void> {
  const token = await getAccessToken();
  if (!token) return;
  await readEventStream(`${settings().serviceUrl}/notifications/stream`, token, signal, onOpen, onEvent);
}

/** The preferences pane's switches; the service decides which keys exist. */
export type NotificationPreferences = Record<string, boolean | string | number | null>;

export function getNotificationPreferences(): Promise<NotificationPreferences> {
  return getJson<NotificationPreferences>("/notifications/preferences");
}

export function updateNotificationPreferences(changes: NotificationPreferences): Promise<NotificationPreferences> {
  return send<NotificationPreferences>("PATCH", "/notifications/preferences", changes);
}
