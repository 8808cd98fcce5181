// What the list shows of its groups: filters, search, sort, status counts and the summary line.
import { s } from "../../lib/plural";
import { GALLERY_STATUSES, type GalleryGroup, type GalleryListEntry, type GalleryStatus } from "../types";
import { searchGroup } from "./groups";

export type GallerySort = "default" | "recent" | "name";
export const GALLERY_SORTS: readonly { id: GallerySort; label: string }[] = [
  { id: "default", label: "Recently updated" },
  { id: "name", label: "Client name (A–Z)" },
];

export function isGallerySort(v: unknown): v is GallerySort {
  return v === "default" || v === "recent" || v === "name";
}

export type GalleryScope = "all" | "mine" | "shared";

export interface GalleryFilters {
  scope: GalleryScope;
  /** A lower-cased client name, or "" for any client. */
  client: string;
  /** A booking id, or "" for any booking. */
  booking: string;
  status: GalleryStatus | "";
}

export const NO_FILTERS: GalleryFilters = { scope: "all", client: "", booking: "", status: "" };

export const filtersActive = (f: GalleryFilters): boolean => f.scope !== "all" || f.client !== "" || f.booking !== "" || f.status !== "";

const clientKey = (g: GalleryGroup) => (g.booking.client_name ?? "").trim().toLowerCase();

/** Every filter but the status: what the status counts are taken over. */
function scoped(groups: readonly GalleryGroup[], f: GalleryFilters, search: string): GalleryGroup[] {
  return groups.flatMap((g) => {
    if (f.scope === "mine" && g.booking.is_shared === true) return [];
    if (f.scope === "shared" && g.booking.is_shared !== true) return [];
    if (f.client !== "" && clientKey(g) !== f.client) return [];
    if (f.booking !== "" && g.booking.id !== f.booking) return [];
    const found = searchGroup(g, search);
    return found ? [found] : [];
  });
}

/** The groups that pass the filters and the search; with a status filter, only its galleries. */
export function filterGroups(groups: readonly GalleryGroup[], f: GalleryFilters, search: string): GalleryGroup[] {
  const base = scoped(groups, f, search);
  if (f.status === "") return base;
  return base.flatMap((g) => {
    const events = g.events.filter((e) => e.status === f.status);
    return events.length > 0 ? [{ booking: g.booking, events }] : [];
  });
}

export function statusCounts(groups: readonly GalleryGroup[], f: GalleryFilters, search: string): Record<GalleryStatus, number> {
  const counts = Object.fromEntries(GALLERY_STATUSES.map((st) => [st.id, 0])) as Record<GalleryStatus, number>;
  for (const g of scoped(groups, f, search)) {
    for (const e of g.events) if (e.status && e.status in counts) counts[e.status as GalleryStatus] += 1;
  }
  return counts;
}

const time = (v: string | undefined) => {
  const t = v ? Date.parse(v) : NaN;
  return Number.isNaN(t) ? -Infinity : t;
};
const newest = (g: GalleryGroup) => Math.max(-Infinity, ...g.events.map((e) => time(e.updated_at)));
const byName = (a: string, b: string) => a.localeCompare(b, undefined, { sensitivity: "base", numeric: true });

function recentFirst(a: GalleryListEntry, b: GalleryListEntry): number {
  return time(b.updated_at) - time(a.updated_at) || byName(a.name ?? "", b.name ?? "");
}

/**
 * "Recently updated": groups by their newest gallery, galleries newest first, then by name.
 * "Client name (A–Z)": groups by client name, else booking name. Ties keep the list's order.
 */
export function sortGroups(groups: readonly GalleryGroup[], sort: GallerySort): GalleryGroup[] {
  if (sort === "name") {
    const label = (g: GalleryGroup) => g.booking.client_name?.trim() || g.booking.name?.trim() || "";
    return [...groups].sort((a, b) => byName(label(a), label(b)));
  }
  return groups
    .map((g) => ({ booking: g.booking, events: [...g.events].sort(recentFirst) }))
    .sort((a, b) => {
      const d = newest(b) - newest(a);
      return Number.isNaN(d) ? 0 : d;
    });
}

export const galleryCount = (groups: readonly GalleryGroup[]) => groups.reduce((n, g) => n + g.events.length, 0);

/** The line above the list. */
export function summaryText(o: { loading: boolean; narrowed: boolean; count: number }): string {
  if (o.narrowed) {
    if (o.loading) return "Filtering…";
    return o.count === 0 ? "No matches" : `${o.count} found`;
  }
  return o.count === 0 ? "No galleries" : `${o.count} galler${o.count === 1 ? "y" : "ies"}`;
}

/** The clients to filter by, each once, by name. */
export function clientChoices(groups: readonly GalleryGroup[]): { key: string; label: string }[] {
  const seen = new Map<string, string>();
  for (const g of groups) {
    const key = clientKey(g);
    if (key !== "" && !seen.has(key)) seen.set(key, g.booking.client_name?.trim() ?? key);
  }
  return [...seen].map(([key, label]) => ({ key, label })).sort((a, b) => byName(a.label, b.label));
}

/** The bookings to filter by: those of the chosen client, or all. */
export function bookingChoices(groups: readonly GalleryGroup[], client: string): { id: string; label: string }[] {
  return groups.filter((g) => client === "" || clientKey(g) === client).map((g) => ({ id: g.booking.id, label: g.booking.name?.trim() || "Untitled booking" }));
}

/** A client change; a booking filter that no longer fits the client is cleared. */
export function withClient(f: GalleryFilters, client: string, groups: readonly GalleryGroup[]): GalleryFilters {
  const fits = f.booking === "" || bookingChoices(groups, client).some((b) => b.id === f.booking);
  return { ...f, client, booking: fits ? f.booking : "" };
}

/** A booking card: galleries in their booking's order, the primary one and the cover. */
export interface BookingCard {
  group: GalleryGroup;
  galleries: GalleryListEntry[];
  primary: GalleryListEntry | undefined;
  coverKey: string | undefined;
  collectionsLabel: string;
  sharedBy: string | undefined;
}

export function bookingCard(group: GalleryGroup): BookingCard {
  const galleries = group.events
    .map((e, i) => ({ e, i }))
    .sort((a, b) => (a.e.sort_order ?? Infinity) - (b.e.sort_order ?? Infinity) || a.i - b.i)
    .map(({ e }) => e);
  const primary = galleries[0];
  const withCover = galleries.find((e) => e.album_cover?.storage_key);
  const n = galleries.length;
  return {
    group,
    galleries,
    primary,
    coverKey: withCover?.album_cover?.storage_key ?? primary?.cover_storage_key,
    collectionsLabel: `${n} collection${s(n)}`,
    sharedBy: group.booking.is_shared ? `Shared by ${group.booking.owner_name?.trim() || "another studio"}` : undefined,
  };
}
