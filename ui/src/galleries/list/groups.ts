// The gallery list's groups: pages merged by booking, the plain-list answer paged here, and
// galleries created in this window put in front of their booking until the service lists them.
import type { CreatedGallery, GalleryGroup, GalleryListEntry } from "../types";

export const PAGE_SIZE = 20;

/** `page`'s groups added to `into` by booking id; a gallery already there is not added again. */
export function mergeGroups(into: readonly GalleryGroup[], page: readonly GalleryGroup[]): GalleryGroup[] {
  const out = into.map((g) => ({ booking: g.booking, events: [...g.events] }));
  const index = new Map(out.map((g, i) => [g.booking.id, i]));
  const seen = new Set(out.flatMap((g) => g.events.map((e) => e.id)));
  for (const g of page) {
    const fresh = g.events.filter((e) => !seen.has(e.id));
    for (const e of fresh) seen.add(e.id);
    const at = index.get(g.booking.id);
    if (at === undefined) {
      index.set(g.booking.id, out.length);
      out.push({ booking: g.booking, events: fresh });
    } else {
      out[at]?.events.push(...fresh);
    }
  }
  return out;
}

const lower = (v: string | undefined) => (v ?? "").toLowerCase();

/**
 * The group as far as it matches the search: whole when its booking name, client name or
 * booking code matches, else only the galleries whose names match; null when nothing does.
 */
export function searchGroup(group: GalleryGroup, search: string): GalleryGroup | null {
  const q = search.trim().toLowerCase();
  if (q === "") return group;
  const b = group.booking;
  if ([b.name, b.client_name, b.booking_code].some((v) => lower(v).includes(q))) return group;
  const events = group.events.filter((e) => lower(e.name).includes(q));
  return events.length > 0 ? { booking: b, events } : null;
}

export interface ListPage {
  groups: GalleryGroup[];
  /** Galleries in the whole list, as far as known. */
  total: number;
  hasMore: boolean;
}

/**
 * One page of a list the service answered whole: filtered by the search and cut into pages
 * of galleries, each page regrouped by booking (a booking without galleries counts as one).
 */
export function pagePlainList(groups: readonly GalleryGroup[], search: string, skip: number, limit = PAGE_SIZE): ListPage {
  const slots: { group: GalleryGroup; event: GalleryListEntry | null }[] = [];
  for (const g of groups) {
    const found = searchGroup(g, search);
    if (!found) continue;
    if (found.events.length === 0) slots.push({ group: found, event: null });
    for (const event of found.events) slots.push({ group: found, event });
  }
  const page = mergeGroups(
    [],
    slots.slice(skip, skip + limit).map((s) => ({ booking: s.group.booking, events: s.event ? [s.event] : [] })),
  );
  return { groups: page, total: slots.length, hasMore: skip + limit < slots.length };
}

const listedIds = (groups: readonly GalleryGroup[]) => new Set(groups.flatMap((g) => g.events.map((e) => e.id)));

/** The created galleries that `groups` do not list yet. */
export function unlisted(created: readonly CreatedGallery[], groups: readonly GalleryGroup[]): CreatedGallery[] {
  const listed = listedIds(groups);
  return created.filter((c) => !listed.has(c.id));
}

function entryOf(c: CreatedGallery): GalleryListEntry {
  return { id: c.id, name: c.name, status: "new", total_photos: 0, selected_count: 0, selection_limit: 0, selection_locked: false, updated_at: c.createdAt };
}

/** Created galleries the list lacks, newest first, in front of their booking's group, or in a new group at the top. */
export function withCreated(groups: readonly GalleryGroup[], created: readonly CreatedGallery[]): GalleryGroup[] {
  const missing = unlisted(created, groups).sort((a, b) => b.createdAt.localeCompare(a.createdAt));
  if (missing.length === 0) return [...groups];
  const out = groups.map((g) => ({ booking: g.booking, events: [...g.events] }));
  const fresh: GalleryGroup[] = [];
  for (const c of [...missing].reverse()) {
    const target = out.find((g) => g.booking.id === c.bookingId) ?? fresh.find((g) => g.booking.id === c.bookingId);
    if (target) {
      target.events.unshift(entryOf(c));
    } else {
      fresh.unshift({
        booking: { id: c.bookingId, name: c.bookingName, booking_code: c.bookingCode, client_name: c.clientName },
        events: [entryOf(c)],
      });
    }
  }
  return [...fresh, ...out];
}
