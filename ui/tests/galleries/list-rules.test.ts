// The gallery list's rules on real groups: merging pages, created galleries, paging a plain
// answer, search, filters, sort, the summary line and the booking cards.
import { describe, expect, it } from "vitest";
import {
  bookingCard,
  filterGroups,
  NO_FILTERS,
  sortGroups,
  statusCounts,
  summaryText,
  withClient,
  type GalleryFilters,
} from "../../src/galleries/list/arrange";
import { mergeGroups, pagePlainList, withCreated } from "../../src/galleries/list/groups";
import type { CreatedGallery, GalleryGroup, GalleryListEntry } from "../../src/galleries/types";

const entry = (id: string, extra: Partial<GalleryListEntry> = {}): GalleryListEntry => ({ id, name: `Gallery ${id}`, status: "new", ...extra });
const group = (id: string, events: GalleryListEntry[], booking: Partial<GalleryGroup["booking"]> = {}): GalleryGroup => ({
  booking: { id, name: `Booking ${id}`, ...booking },
  events,
});
const ids = (groups: GalleryGroup[]) => groups.map((g) => `${g.booking.id}:${g.events.map((e) => e.id).join(",")}`);

describe("merging pages by booking", () => {
  it("joins a booking split across pages and adds each gallery once", () => {
    const page1 = [group("b1", [entry("g1"), entry("g2")]), group("b2", [entry("g3")])];
    const page2 = [group("b2", [entry("g3"), entry("g4")]), group("b3", [entry("g5")]), group("b1", [entry("g2"), entry("g6")])];
    expect(ids(mergeGroups(mergeGroups([], page1), page2))).toEqual(["b1:g1,g2,g6", "b2:g3,g4", "b3:g5"]);
  });

  it("leaves the groups it merged into untouched", () => {
    const first = [group("b1", [entry("g1")])];
    mergeGroups(first, [group("b1", [entry("g2")])]);
    expect(ids(first)).toEqual(["b1:g1"]);
  });
});

describe("galleries created here", () => {
  const created = (id: string, bookingId: string, at: string, extra: Partial<CreatedGallery> = {}): CreatedGallery => ({
    id,
    name: `New ${id}`,
    bookingId,
    workspace: "own",
    createdAt: at,
    ...extra,
  });

  it("stand in front of their booking's group, or in a new group on top, until the list names them", () => {
    const listed = [group("b1", [entry("g1")]), group("b2", [entry("g2")])];
    const mine = [
      created("n1", "b2", "2026-01-01T10:00:00Z"),
      created("n2", "b2", "2026-01-01T11:00:00Z"),
      created("n3", "b9", "2026-01-01T09:00:00Z", { bookingName: "Portraits", clientName: "Ada" }),
      created("g1", "b1", "2026-01-01T12:00:00Z"),
    ];
    const shown = withCreated(listed, mine);
    expect(ids(shown)).toEqual(["b9:n3", "b1:g1", "b2:n2,n1,g2"]);
    expect(shown[0]?.booking).toMatchObject({ name: "Portraits", client_name: "Ada" });
    expect(shown[2]?.events[0]).toMatchObject({ status: "new", total_photos: 0, selection_limit: 0, selection_locked: false });
  });
});

describe("a service that answers the whole list at once", () => {
  // 23 galleries over four bookings; the second booking has none.
  const whole = [
    group(
      "b1",
      Array.from({ length: 12 }, (_, i) => entry(`a${i}`)),
      { client_name: "Ada Obi", booking_code: "ADA-1" },
    ),
    group("b2", [], { name: "Empty booking" }),
    group(
      "b3",
      Array.from({ length: 9 }, (_, i) => entry(`c${i}`)),
      { name: "Wedding", client_name: "Chidi" },
    ),
    group("b4", [entry("d0", { name: "Beach day" }), entry("d1", { name: "Studio" })], { name: "Family" }),
  ];

  it("is cut into pages of 20 that merge back into the whole", () => {
    const p1 = pagePlainList(whole, "", 0);
    const p2 = pagePlainList(whole, "", 20);
    expect([p1.total, p1.hasMore, p2.hasMore]).toEqual([24, true, false]);
    expect(p1.groups.reduce((n, g) => n + g.events.length, 0)).toBe(19);
    expect(ids(mergeGroups(p1.groups, p2.groups))).toEqual(ids(whole));
  });

  it.each([
    ["booking name", "wedd", ["b3:c0,c1,c2,c3,c4,c5,c6,c7,c8"]],
    ["client name", "ADA", ["b1:a0,a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11"]],
    ["booking code", "ada-1", ["b1:a0,a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11"]],
    ["gallery name", "beach", ["b4:d0"]],
    ["nothing", "zzz", []],
  ])("is searched by %s", (_what, q, expected) => {
    expect(ids(pagePlainList(whole, q, 0).groups)).toEqual(expected);
  });
});

describe("filters, search and status counts", () => {
  const groups = [
    group("b1", [entry("g1", { status: "new" }), entry("g2", { status: "delivered" })], { client_name: "Ada Obi" }),
    group("b2", [entry("g3", { status: "ready" })], { client_name: "ada obi", is_shared: true, owner_name: "Kora" }),
    group("b3", [entry("g4", { status: "new" })], { client_name: "Chidi" }),
  ];
  const f = (over: Partial<GalleryFilters>): GalleryFilters => ({ ...NO_FILTERS, ...over });

  it.each([
    ["mine", f({ scope: "mine" }), "", ["b1:g1,g2", "b3:g4"]],
    ["shared", f({ scope: "shared" }), "", ["b2:g3"]],
    ["client, in any case", f({ client: "ada obi" }), "", ["b1:g1,g2", "b2:g3"]],
    ["booking", f({ booking: "b3" }), "", ["b3:g4"]],
    ["status keeps only its galleries", f({ status: "new" }), "", ["b1:g1", "b3:g4"]],
    ["search with status", f({ status: "delivered" }), "obi", ["b1:g2"]],
  ])("%s", (_what, filters, search, expected) => {
    expect(ids(filterGroups(groups, filters, search))).toEqual(expected);
  });

  it("counts each status over what the other filters leave", () => {
    expect(statusCounts(groups, f({ scope: "mine" }), "")).toEqual({ new: 2, pending: 0, ready: 0, edited: 0, delivered: 1 });
  });

  it("clears a booking filter that does not fit a newly chosen client, and keeps one that does", () => {
    expect(withClient(f({ booking: "b3" }), "ada obi", groups).booking).toBe("");
    expect(withClient(f({ booking: "b2" }), "ada obi", groups).booking).toBe("b2");
  });
});

describe("sort", () => {
  const groups = [
    group("b1", [entry("x", { updated_at: "2026-01-02T00:00:00Z" })], { client_name: "zora" }),
    group(
      "b2",
      [
        entry("b", { name: "Beta", updated_at: "2026-01-05T00:00:00Z" }),
        entry("a", { name: "Alpha", updated_at: "2026-01-05T00:00:00Z" }),
        entry("c", { updated_at: "2026-01-01T00:00:00Z" }),
      ],
      { client_name: "Ada" },
    ),
    group("b3", [entry("y")], { name: "Bisi's booking" }),
    group("b4", [entry("z", { updated_at: "2026-01-02T00:00:00Z" })], { client_name: "ada" }),
  ];

  it.each(["default", "recent"] as const)("%s: groups by their newest gallery, galleries newest first then by name, ties in the list's order", (sort) => {
    expect(ids(sortGroups(groups, sort))).toEqual(["b2:a,b,c", "b1:x", "b4:z", "b3:y"]);
  });

  it("name: groups by client name, else booking name, A to Z in any case", () => {
    expect(ids(sortGroups(groups, "name")).map((s) => s.slice(0, 2))).toEqual(["b2", "b4", "b3", "b1"]);
  });
});

describe("summary line", () => {
  it.each([
    [{ loading: true, narrowed: true, count: 3 }, "Filtering…"],
    [{ loading: false, narrowed: true, count: 0 }, "No matches"],
    [{ loading: false, narrowed: true, count: 4 }, "4 found"],
    [{ loading: true, narrowed: false, count: 0 }, "No galleries"],
    [{ loading: false, narrowed: false, count: 1 }, "1 gallery"],
    [{ loading: false, narrowed: false, count: 12 }, "12 galleries"],
  ])("%j reads %s", (state, text) => {
    expect(summaryText(state)).toBe(text);
  });
});

describe("booking cards", () => {
  it("take galleries in their booking's order; the first with an album cover gives the cover", () => {
    const card = bookingCard(
      group(
        "b1",
        [
          entry("late", { sort_order: 2, album_cover: { storage_key: "covers/late.jpg" } }),
          entry("loose"),
          entry("first", { sort_order: 0, cover_storage_key: "old/first.jpg" }),
          entry("mid", { sort_order: 1, album_cover: { storage_key: "covers/mid.jpg" } }),
        ],
        { is_shared: true, owner_name: "Kora Studio" },
      ),
    );
    expect(card.galleries.map((g) => g.id)).toEqual(["first", "mid", "late", "loose"]);
    expect(card.primary?.id).toBe("first");
    expect(card.coverKey).toBe("covers/mid.jpg");
    expect(card.collectionsLabel).toBe("4 collections");
    expect(card.sharedBy).toBe("Shared by Kora Studio");
  });

  it("fall back to the primary gallery's cover, and count one collection", () => {
    const card = bookingCard(group("b1", [entry("only", { cover_storage_key: "old/only.jpg" })]));
    expect([card.coverKey, card.collectionsLabel, card.sharedBy]).toEqual(["old/only.jpg", "1 collection", undefined]);
  });
});
