import { describe, expect, it } from "vitest";
import { allowedSections, resolveView } from "../src/shell/sections";
import { pane, type Route, type SectionId } from "../src/shell/navigation/routes";
import type { Profile } from "../src/service/endpoints/session";
import type { Membership } from "../src/service/endpoints/team";

const profile = (p: Partial<Profile> = {}): Profile => ({ _id: "u1", ...p });
const sorted = (s: Set<SectionId>) => [...s].sort();
const section = (id: SectionId): Route => ({ kind: "section", id });

describe("sections of the own workspace", () => {
  it("shows everything own to a photographer who books", () => {
    expect(sorted(allowedSections({ profile: profile(), membership: null, sharedBookingsCount: undefined }))).toEqual([
      "album",
      "clients",
      "collaboration",
      "home",
      "money",
      "selections",
      "timesheet",
    ]);
  });

  it.each([
    ["show_shared_tab false hides Bookings", { show_shared_tab: false }, undefined, false],
    ["show_shared_tab true shows it", { show_shared_tab: true }, 0, true],
    ["loaded shared bookings decide", {}, 2, true],
    ["an empty loaded list hides it", { shared_booking_count: 5 }, 0, false],
    ["while loading, the profile's count decides", { shared_booking_count: 1 }, undefined, true],
  ])("without own bookings: %s", (_n, extra, shared, shown) => {
    const allowed = allowedSections({ profile: profile({ can_create_own_bookings: false, ...extra }), membership: null, sharedBookingsCount: shared });
    expect(allowed.has("collaboration")).toBe(shown);
    expect(allowed.has("clients")).toBe(false);
    expect(allowed.has("money")).toBe(false);
  });

  it("a stored Bookings section falls back to Galleries when Bookings is hidden", () => {
    const allowed = allowedSections({
      profile: profile({ can_create_own_bookings: false, show_shared_tab: false }),
      membership: null,
      sharedBookingsCount: undefined,
    });
    expect(resolveView(section("collaboration"), allowed, true)).toEqual(section("selections"));
  });
});

describe("sections of a membership", () => {
  const m = (p: Partial<Membership>): Membership => ({ id: "m1", ...p });

  it("follows the permissions, camel or snake case", () => {
    expect(
      sorted(
        allowedSections({
          profile: profile(),
          membership: m({ default_permissions: { can_view_gallery: true, canCreateBookings: true }, can_use_timesheet: true, can_create_expenses: true }),
          sharedBookingsCount: undefined,
        }),
      ),
    ).toEqual(["collaboration", "expenses", "selections", "timesheet"]);
  });

  it("a viewer cannot create bookings whatever the flag says", () => {
    expect(
      allowedSections({
        profile: profile(),
        membership: m({ default_role: "viewer", default_permissions: { canCreateBookings: true } }),
        sharedBookingsCount: undefined,
      }).has("collaboration"),
    ).toBe(false);
  });

  it.each([
    ["Dashboard → Galleries", section("home"), ["selections", "timesheet"], section("selections")],
    ["Dashboard → Timesheet without galleries", section("home"), ["timesheet"], section("timesheet")],
    ["Money → Galleries", section("money"), ["selections"], section("selections")],
    ["Galleries → Timesheet", section("selections"), ["timesheet"], section("timesheet")],
    ["Expenses → Galleries", section("expenses"), ["selections"], section("selections")],
    ["a settings pane → Galleries", pane("studio"), ["selections"], section("selections")],
  ])("fallback %s", (_n, view, allowed, expected) => {
    expect(resolveView(view, new Set(allowed as SectionId[]), false)).toEqual(expected);
  });

  it("own fallbacks: Timesheet-less goes to Dashboard; panes stay", () => {
    const own = new Set<SectionId>(["home", "selections"]);
    expect(resolveView(section("expenses"), own, true)).toEqual(section("home"));
    expect(resolveView({ kind: "pane", id: "team" }, own, true)).toEqual({ kind: "pane", id: "team" });
  });
});
