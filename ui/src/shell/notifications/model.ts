// Pure rules of the notification list: merging, categories, day groups and side effects.
import type { AppNotification } from "../../service/endpoints/notifications";
import { section, type SectionRoute } from "../navigation/routes";

export type Category = "Bookings" | "Payments" | "Leads" | "Galleries" | "Team" | "Other";
export const CATEGORIES: Category[] = ["Bookings", "Payments", "Leads", "Galleries", "Team", "Other"];

export function categoryOf(type: string): Category {
  if (type.startsWith("booking.")) return "Bookings";
  if (type.startsWith("payment.")) return "Payments";
  if (type.startsWith("lead.")) return "Leads";
  if (type.startsWith("gallery.") || type.startsWith("album.") || type === "selection.submitted") return "Galleries";
  if (type.startsWith("collab.")) return "Team";
  return "Other";
}

export type DayGroup = "Today" | "Yesterday" | "This week" | "Earlier";

export function dayGroup(createdAt: string | undefined, now = new Date()): DayGroup {
  const t = createdAt ? new Date(createdAt) : null;
  if (!t || Number.isNaN(t.getTime())) return "Earlier";
  const startOfToday = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const day = 86_400_000;
  if (t.getTime() >= startOfToday) return "Today";
  if (t.getTime() >= startOfToday - day) return "Yesterday";
  if (now.getTime() - t.getTime() < 7 * day) return "This week";
  return "Earlier";
}

const time = (n: AppNotification) => {
  const t = n.createdAt ? Date.parse(n.createdAt) : NaN;
  return Number.isNaN(t) ? 0 : t;
};

/** Merges by id (incoming wins) and orders newest first. */
export function mergeNotifications(list: AppNotification[], incoming: AppNotification[]): AppNotification[] {
  const byId = new Map(list.map((n) => [n.id, n]));
  for (const n of incoming) byId.set(n.id, { ...byId.get(n.id), ...n });
  return [...byId.values()].sort((a, b) => time(b) - time(a));
}

export const isUnread = (n: AppNotification) => !n.readAt;

export interface SideEffects {
  money: boolean;
  booking: string | null | undefined;
  leads: boolean;
  reloadGalleries: boolean;
}

const BOOKING_TYPES = new Set(["selection.submitted", "collab.invited", "collab.accepted", "collab.declined", "booking.requested"]);
const GALLERY_RELOAD_TYPES = new Set(["selection.submitted", "gallery.liked", "gallery.downloaded"]);

export function sideEffectsOf(n: AppNotification): SideEffects {
  const bookingId = n.bookingId ?? n.href?.bookingId;
  const payment = n.type === "payment.received";
  return {
    money: payment,
    booking: payment || BOOKING_TYPES.has(n.type) ? (bookingId ?? null) : undefined,
    leads: n.type.startsWith("lead."),
    reloadGalleries: GALLERY_RELOAD_TYPES.has(n.type),
  };
}

export interface NotificationTarget {
  route: SectionRoute;
  /** The album to focus in the editor window instead, when that window is open. */
  editorAlbum?: { albumId: string; spreadKey?: string; commentId?: string };
}

const ALBUM_FEEDBACK = new Set(["album.commented", "album.approved", "album.changes_requested"]);

/** Where opening a notification leads: the thing it is about, not only its section. */
export function targetOf(n: AppNotification): NotificationTarget {
  const meta = n.meta ?? {};
  const href = n.href ?? {};
  const bookingId = n.bookingId ?? href.bookingId ?? undefined;
  if (ALBUM_FEEDBACK.has(n.type) && meta.albumId) {
    const { albumId, spreadKey, commentId } = meta;
    return {
      route: section("album", { albumId, bookingId, tab: "feedback", spreadKey, commentId }),
      editorAlbum: { albumId, spreadKey, commentId },
    };
  }
  if (n.type === "album.moments_submitted") return { route: section("album", { bookingId, tab: "moments" }) };
  const galleryId = n.eventId ?? href.eventId ?? undefined;
  const galleryTypes = n.type === "selection.submitted" || n.type === "gallery.downloaded" || n.type === "gallery.liked";
  if ((galleryTypes || href.tab === "selections") && galleryId) {
    const activity = n.type === "gallery.downloaded" || n.type === "gallery.liked";
    return {
      route: section("selections", {
        galleryId,
        view: activity ? "activity" : (meta.notesCount ?? 0) > 0 ? "notes" : undefined,
        highlightFile: activity ? (meta.fileName ?? meta.fileNames?.[0]) : undefined,
      }),
    };
  }
  if (n.type === "money" || n.type === "payment.received") return { route: section("money", { bookingId }) };
  if (n.type === "clients" || n.type.startsWith("lead.")) {
    const leadId = href.leadId ?? meta.leadId ?? (n.entityType === "lead" ? n.entityId : undefined);
    return { route: section("clients", { leadId }) };
  }
  return { route: section("collaboration", { bookingId: bookingId ?? (n.entityType === "booking" ? n.entityId : undefined) }) };
}
