import { describe, expect, it } from "vitest";
import { readPermissions } from "../../src/service/endpoints/bookings";
import * as t from "../../src/service/endpoints/team";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const access = { default_permissions: readPermissions({ canViewGallery: true }), all_bookings_access: false };
const MS = "/team-members/memberships/ms1";

describe("team, calendar, scheduling and integration rows", () => {
  catalogueTable([
    row(() => t.listTeamMembers(), "GET", "/team-members"),
    row(() => t.inviteTeamMember({ email: "sam@studio.ng", ...access }), "POST", "/team-members", { email: "sam@studio.ng", ...access }),
    row(() => t.updateTeamMember("t1", access), "PATCH", "/team-members/t1", access),
    row(() => t.removeTeamMember("t1"), "DELETE", "/team-members/t1"),
    row(() => t.resendInvite("t1"), "POST", "/team-members/t1/resend"),
    row(() => t.listPendingInvites(), "GET", "/team-members/invites/pending"),
    row(() => t.acceptInvite("t1"), "POST", "/team-members/invites/t1/accept"),
    row(() => t.acceptInviteByToken("inv-1"), "POST", "/team-members/invites/accept", { token: "inv-1" }),
    row(() => t.declineInvite("t1"), "POST", "/team-members/invites/t1/decline"),
    row(() => t.inviteState("t1"), "GET", "/team-members/invites/t1/state"),
    row(() => t.listMemberships(), "GET", "/team-members/memberships"),
    row(() => t.getMembershipEventSetup("ms1"), "GET", `${MS}/event-setup`),
    row(
      () => t.listMembershipBookings("ms1", { limit: 100, skip: 0, group: "upcoming", status: "active", q: "ada" }),
      "GET",
      `${MS}/bookings?limit=100&skip=0&group=upcoming&status=active&q=ada`,
    ),
    row(() => t.listMembershipBookings("ms1", { q: "ada", limit: 100 }), "GET", `${MS}/bookings?limit=100&q=ada`),
    row(() => t.getMembershipTimesheet("ms1", "2026-05"), "GET", `${MS}/timesheet?month=2026-05`),
    row(() => t.leaveMembership("ms1"), "POST", `${MS}/leave`),
    row(() => t.listCalendars(), "GET", "/calendars"),
    row(() => t.createCalendar({ name: "Studio A" }), "POST", "/calendars", { name: "Studio A" }),
    row(() => t.setCalendarVisibility("cal1", "restricted"), "PATCH", "/calendars/cal1", { visibility: "restricted" }),
    row(() => t.deleteCalendar("cal1"), "DELETE", "/calendars/cal1"),
    row(() => t.getCalendarAccess("cal1"), "GET", "/calendars/cal1/members"),
    row(() => t.grantCalendarAccess("cal1", "t1"), "POST", "/calendars/cal1/members", { teamMemberId: "t1", role: "editor" }),
    row(() => t.revokeCalendarAccess("cal1", "t1"), "DELETE", "/calendars/cal1/members/t1"),
    row(() => t.getAvailability(), "GET", "/scheduling/availability"),
    row(() => t.updateAvailability({ dateOverrides: [{ date: "2026-05-02", type: "blocked" }] }), "PUT", "/scheduling/availability", {
      dateOverrides: [{ date: "2026-05-02", type: "blocked" }],
    }),
    row(() => t.getSchedulingStats(), "GET", "/scheduling/stats"),
    row(() => t.listIntegrations(), "GET", "/integrations"),
    row(() => t.listIntegrationChannels(), "GET", "/integrations/channels"),
    row(() => t.pauseIntegration("instagram", true), "PATCH", "/integrations/instagram/pause", { hidden: true }),
    row(() => t.pauseIntegration("web site", false), "PATCH", "/integrations/web%20site/pause", { hidden: false }),
    ...(["instagram", "whatsapp", "google-calendar", "microsoft-calendar"] as const).flatMap((name) => [
      row(() => t.connectIntegration(name), "GET", `/integrations/${name}/connect?redirect_scheme=desktop`),
      row(() => t.disconnectIntegration(name), "POST", `/integrations/${name}/disconnect`),
    ]),
  ]);
});

describe("team answers", () => {
  it("team members' default permissions come from either spelling", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, [{ id: "t1", status: "active", default_permissions: { can_manage_calendar: true } }]));
    const [member] = await t.listTeamMembers();
    expect(member?.default_permissions).toMatchObject({ canManageCalendar: true, canViewGallery: false });
  });

  it.each([
    [{ state: "accepted" }, "accepted"],
    [{ status: "declined" }, "declined"],
    [{}, ""],
  ])("an invitation's state reads from %j", async (answer, state) => {
    signedInHost();
    recordRequests(() => jsonResponse(200, answer));
    expect(await t.inviteState("t1")).toBe(state);
  });

  it("calendars come out of their envelope; a connect answer without an address gives none", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { calendar: { id: "cal9", name: "Studio B" } }));
    expect(await t.createCalendar({ name: "Studio B" })).toEqual({ id: "cal9", name: "Studio B" });
    recordRequests(() => jsonResponse(200, { url: "https://consent.example/ig" }));
    expect(await t.connectIntegration("instagram")).toBe("https://consent.example/ig");
    recordRequests(() => jsonResponse(200, {}));
    expect(await t.connectIntegration("instagram")).toBeNull();
  });
});
