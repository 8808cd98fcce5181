import { describe, expect, it } from "vitest";
import type { AppNotification } from "../src/service/endpoints/notifications";
import { paletteCommands } from "../src/shell/main/paletteCommands";
import { sectionShortcuts } from "../src/shell/main/shortcuts";
import { menuRoute, routeTarget, section, type Route, type SectionId } from "../src/shell/navigation/routes";
import { targetOf } from "../src/shell/notifications/model";
import { allowedSections } from "../src/shell/sections";

const n = (type: string, extra: Partial<AppNotification> = {}): AppNotification => ({ id: "n1", type, ...extra });

describe("opening a notification opens its target", () => {
  it.each<[string, AppNotification, Route, string | null]>([
    ["picks submitted: the gallery", n("selection.submitted", { eventId: "g1", bookingId: "b1" }), section("selections", { galleryId: "g1" }), "Gallery g1"],
    [
      "picks with client notes: the gallery's notes",
      n("selection.submitted", { href: { eventId: "g2" }, meta: { notesCount: 2 } }),
      section("selections", { galleryId: "g2", view: "notes" }),
      "Gallery g2 · notes",
    ],
    [
      "a download: the gallery's activity on the file",
      n("gallery.downloaded", { eventId: "g3", meta: { fileNames: ["a.jpg", "b.jpg"] } }),
      section("selections", { galleryId: "g3", view: "activity", highlightFile: "a.jpg" }),
      "Gallery g3 · activity · a.jpg",
    ],
    ["a booking request: the booking", n("booking.requested", { bookingId: "b7" }), section("collaboration", { bookingId: "b7" }), "Booking b7"],
    [
      "a booking named only as its entity",
      n("booking.updated", { entityType: "booking", entityId: "b8" }),
      section("collaboration", { bookingId: "b8" }),
      "Booking b8",
    ],
    ["a payment: Money on the booking", n("payment.received", { href: { bookingId: "b2" } }), section("money", { bookingId: "b2" }), "Booking b2"],
    ["a lead message: the lead", n("lead.message", { meta: { leadId: "l/1" } }), section("clients", { leadId: "l/1" }), "Lead l/1"],
    [
      "an album comment: the comment in the album's feedback",
      n("album.commented", { bookingId: "b3", meta: { albumId: "a1", spreadKey: "s2", commentId: "c9" } }),
      section("album", { albumId: "a1", bookingId: "b3", tab: "feedback", spreadKey: "s2", commentId: "c9" }),
      "Album a1 · feedback · spread s2 · comment c9",
    ],
    [
      "moments: the booking's moments",
      n("album.moments_submitted", { bookingId: "b4" }),
      section("album", { bookingId: "b4", tab: "moments" }),
      "Booking b4 · moments",
    ],
    ["a gallery type without a gallery id: Bookings", n("gallery.liked", { bookingId: "b5" }), section("collaboration", { bookingId: "b5" }), "Booking b5"],
  ])("%s", (_, notification, route, words) => {
    const target = targetOf(notification);
    expect(target.route).toEqual(route);
    expect(routeTarget(target.route)).toBe(words);
  });

  it("album feedback also names the album for the editor window", () => {
    expect(targetOf(n("album.approved", { meta: { albumId: "a1" } })).editorAlbum).toEqual({ albumId: "a1" });
    expect(targetOf(n("album.moments_submitted")).editorAlbum).toBeUndefined();
  });

  it("a section's front page names nothing", () => {
    expect(["home", "selections", "collaboration", "clients", "money", "album"].map((id) => routeTarget(section(id as SectionId)))).toEqual([
      null,
      null,
      null,
      null,
      null,
      null,
    ]);
  });
});

describe("host menu", () => {
  it.each([
    ["selections", section("selections")],
    ["collaboration", section("collaboration")],
    ["clients", section("clients")],
    ["money", section("money")],
    ["album", section("album")],
    ["timesheet", null],
    ["home", null],
    [42, null],
    [null, null],
  ])("menu-navigate %j", (payload, route) => {
    expect(menuRoute(payload)).toEqual(route);
  });
});

describe("section shortcuts and the palette", () => {
  const own = allowedSections({ profile: { _id: "u1" }, membership: null, sharedBookingsCount: 0 });
  const ownNoBookings = allowedSections({ profile: { _id: "u1", can_create_own_bookings: false }, membership: null, sharedBookingsCount: 0 });
  const member = allowedSections({
    profile: { _id: "u1" },
    sharedBookingsCount: 0,
    membership: { id: "m1", default_permissions: { canViewGallery: true, canCreateBookings: true }, can_use_timesheet: true, can_create_expenses: true },
  });

  it.each([
    ["own studio", own, { selections: "1", collaboration: "2", clients: "3", money: "4", album: "5", timesheet: "6", home: "8" }],
    ["own studio without People", ownNoBookings, { selections: "1", album: "3", timesheet: "6", home: "8" }],
    ["membership", member, { selections: "1", collaboration: "2", timesheet: "6", expenses: "7" }],
  ])("%s: every shown section has its own key", (_, allowed, keys) => {
    const map = sectionShortcuts(allowed);
    expect(Object.fromEntries(map)).toEqual(keys);
    expect([...map.keys()].sort()).toEqual([...allowed].sort());
    expect(new Set(map.values()).size).toBe(map.size);
  });

  it("the palette lists every shown section with its key and opens it", () => {
    const opened: Route[] = [];
    const commands = paletteCommands({
      own: true,
      allowed: own,
      navigate: (r) => opened.push(r),
      focusAlbumEditor: () => {},
      openInbox: () => {},
      signOut: () => {},
    });
    const nav = commands.filter((c) => c.group === "Navigate");
    expect(nav.map((c) => [c.label, c.hint])).toEqual([
      ["Dashboard", "Ctrl+8"],
      ["Galleries", "Ctrl+1"],
      ["Bookings", "Ctrl+2"],
      ["Timesheet", "Ctrl+6"],
      ["People", "Ctrl+3"],
      ["Money", "Ctrl+4"],
      ["Photo Album", "Ctrl+5"],
    ]);
    nav.forEach((c) => c.run());
    expect(opened.map((r) => r.kind === "section" && r.id)).toEqual(["home", "selections", "collaboration", "timesheet", "clients", "money", "album"]);
    expect(commands.filter((c) => c.group === "Actions").map((c) => c.label)).toEqual(["Go to open album", "Notifications", "Settings", "Sign out"]);
  });
});
