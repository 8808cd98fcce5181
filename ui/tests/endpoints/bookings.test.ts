import { describe, expect, it } from "vitest";
import * as b from "../../src/service/endpoints/bookings";
import * as c from "../../src/service/endpoints/clients";
import { jsonResponse } from "../support/fakeHost";
import { catalogueTable, recordRequests, row, signedInHost } from "./recorder";

const I = "/bookings/b1/extra-deliverable-invoices/i1";
const pdf = { pdfBase64: "JVBERi0=", pdfFileName: "INV-7.pdf" };
const flags = b.readPermissions({ canViewGallery: true });

describe("booking rows", () => {
  catalogueTable([
    row(
      () =>
        b.listBookings({
          limit: 100,
          skip: 0,
          shared_only: true,
          owned_only: true,
          standalone_only: true,
          group: "upcoming",
          status: "active",
          q: "ada & tobi",
        }),
      "GET",
      "/bookings?limit=100&skip=0&shared_only=true&owned_only=true&standalone_only=true&group=upcoming&status=active&q=ada%20%26%20tobi",
    ),
    row(() => b.listBookings({ group: "delivered", limit: 100 }), "GET", "/bookings?limit=100&group=delivered"),
    row(() => b.listSharedBookings(), "GET", "/bookings?shared_only=true"),
    row(() => b.createBooking({ title: "Wedding", eventDate: "2026-05-02", allowConflict: true }), "POST", "/bookings", {
      title: "Wedding",
      eventDate: "2026-05-02",
      allowConflict: true,
    }),
    row(() => b.getBooking("b1"), "GET", "/bookings/b1"),
    row(() => b.updateBooking("b1", { eventTime: null, customNote: "Bring lights" }), "PATCH", "/bookings/b1", { eventTime: null, customNote: "Bring lights" }),
    row(() => b.moveBookingToGroup("b1", "in_progress"), "PATCH", "/bookings/b1/status", { group: "in_progress" }),
    row(() => b.cancelBooking("b1"), "POST", "/bookings/b1/cancel"),
    row(() => b.approveBooking("b1"), "POST", "/bookings/b1/approve"),
    row(() => b.declineBooking("b1"), "POST", "/bookings/b1/decline"),
    row(() => b.shareInvoice("b1"), "POST", "/bookings/b1/share-invoice"),
    row(() => b.emailInvoice("b1", pdf), "POST", "/bookings/b1/email-invoice", pdf),
    row(() => b.whatsappInvoice("b1"), "POST", "/bookings/b1/whatsapp-invoice"),
    row(() => b.emailReceipt("b1"), "POST", "/bookings/b1/email-receipt"),
    row(() => b.whatsappReceipt("b1"), "POST", "/bookings/b1/whatsapp-receipt"),
    row(() => b.getReceiptPdf("b1"), "GET", "/bookings/b1/receipt-pdf"),
    row(() => b.recordPayment("b1", { type: "deposit", amount: 50000, method: "transfer", note: "" }), "POST", "/bookings/b1/record-payment", {
      type: "deposit",
      amount: 50000,
      method: "transfer",
      note: "",
    }),
    row(() => b.getBookingCalendar("2026-05"), "GET", "/bookings/calendar?month=2026-05"),
    row(() => b.checkConflicts({ calendarId: "cal1", eventDate: "2026-05-02", isAllDay: true, excludeBookingId: "b1" }), "POST", "/bookings/check-conflicts", {
      calendarId: "cal1",
      eventDate: "2026-05-02",
      isAllDay: true,
      excludeBookingId: "b1",
    }),
    row(() => b.getQuoteSuggestions("b1"), "GET", "/bookings/b1/quote-suggestions"),
    row(() => b.createExtraInvoice("b1", { price: 0, label: "Extra edits" }), "POST", "/bookings/b1/extra-deliverable-invoices", {
      price: 0,
      label: "Extra edits",
    }),
    row(() => b.updateExtraInvoice("b1", "i1", { price: 15000 }), "PATCH", I, { price: 15000 }),
    row(() => b.deleteExtraInvoice("b1", "i1"), "DELETE", I),
    row(() => b.emailExtraInvoice("b1", "i1", pdf), "POST", `${I}/email`, pdf),
    row(() => b.whatsappExtraInvoice("b1", "i1"), "POST", `${I}/whatsapp`),
    row(() => b.emailExtraReceipt("b1", "i1"), "POST", `${I}/email-receipt`),
    row(() => b.whatsappExtraReceipt("b1", "i1"), "POST", `${I}/whatsapp-receipt`),
    row(() => b.getExtraReceiptPdf("b1", "i1"), "GET", `${I}/receipt-pdf`),
    row(() => b.recordExtraPayment("b1", "i1", { method: "cash" }), "POST", `${I}/record-payment`, { method: "cash" }),
    row(() => b.listBookingMembers("b1"), "GET", "/bookings/b1/members"),
    row(() => b.addBookingMember("b1", { team_member_id: "t1", permissions: flags, allowed_event_ids: ["e1"] }), "POST", "/bookings/b1/members", {
      team_member_id: "t1",
      permissions: flags,
      allowed_event_ids: ["e1"],
    }),
    row(() => b.updateBookingMember("b1", "m1", { permissions: flags, allowed_event_ids: [] }), "PATCH", "/bookings/b1/members/m1", {
      permissions: flags,
      allowed_event_ids: [],
    }),
    row(() => b.removeBookingMember("b1", "m1"), "DELETE", "/bookings/b1/members/m1"),
    row(() => b.leaveBooking("b1"), "POST", "/bookings/b1/members/leave"),
  ]);
});

describe("client, lead and inquiry rows", () => {
  const lead = { name: "Ada", handle: "ada.shoots" };
  const typed = { ...lead, email: "", phone: "", notes: "  " };
  catalogueTable([
    row(() => c.listClients({ limit: 20, skip: 40 }), "GET", "/clients?limit=20&skip=40"),
    row(() => c.listClients(), "GET", "/clients"),
    row(() => c.createClient({ name: "Ada", email: " ", phone: "+234 800" }), "POST", "/clients", { name: "Ada", phone: "+234 800" }),
    row(() => c.createMembershipClient("ms1", { name: "Ada" }), "POST", "/team-members/memberships/ms1/clients", { name: "Ada" }),
    row(() => c.getClient("c1"), "GET", "/clients/c1"),
    row(() => c.updateClient("c1", { name: "Ada", email: "", phone: " ", instagramHandle: "ada" }), "PATCH", "/clients/c1", {
      name: "Ada",
      email: null,
      phone: null,
      instagramHandle: "ada",
    }),
    row(() => c.deleteClient("c1"), "DELETE", "/clients/c1"),
    row(() => c.listClientBookings("c1", { limit: 50, q: "wedding" }), "GET", "/clients/c1/bookings?limit=50&q=wedding"),
    row(() => c.listLeads({ status: "active", channel: "instagram", limit: 100, skip: 0 }), "GET", "/leads?status=active&channel=instagram&limit=100&skip=0"),
    row(() => c.createLead(typed), "POST", "/leads", lead),
    row(() => c.createMembershipLead("ms1", typed), "POST", "/team-members/memberships/ms1/leads", lead),
    row(() => c.getLead("ig:17/84"), "GET", "/leads/ig%3A17%2F84"),
    row(() => c.setLeadStatus("ig:17/84", "lost"), "PATCH", "/leads/ig%3A17%2F84", { status: "lost" }),
    row(() => c.listLeadMessages("ig:17/84", 1767225600), "GET", "/leads/ig%3A17%2F84/messages?before=1767225600"),
    row(() => c.listLeadMessages("l1"), "GET", "/leads/l1/messages"),
    row(() => c.convertLead("l1", "c1"), "POST", "/leads/l1/convert", { clientId: "c1" }),
    row(() => c.convertLead("l1"), "POST", "/leads/l1/convert", {}),
    row(() => c.getLeadBookingSuggestion("ig:1"), "GET", "/leads/ig%3A1/booking-suggestion"),
    row(() => c.listInquiries(), "GET", "/inquiries"),
    row(() => c.convertInquiry("q1"), "POST", "/inquiries/q1/convert", {}),
    row(() => c.getLeadCapture(), "GET", "/lead-capture"),
    row(() => c.updateLeadCapture({ inquiryEnabled: true }), "PATCH", "/lead-capture", { inquiryEnabled: true }),
    row(() => c.confirmGmailForward(), "POST", "/lead-capture/gmail-forward-confirmed"),
  ]);
});

describe("booking and client answers in one spelling", () => {
  it("a snake_case booking reads like a camelCase one", async () => {
    signedInHost();
    const snake = { _id: "b1", booking_code: "AB12", is_shared: true, client_name: "Ada", custom_note: "n", owner: { name: "Tobi", avatar_url: "k" } };
    const camel = { id: "b1", bookingCode: "AB12", isShared: true, clientName: "Ada", customNote: "n", owner_name: "Tobi" };
    recordRequests(() => jsonResponse(200, { bookings: [snake, camel] }));
    const [x, y] = await b.listBookings({});
    for (const booking of [x, y]) {
      expect(booking).toMatchObject({ id: "b1", bookingCode: "AB12", isShared: true, clientName: "Ada", customNote: "n", ownerName: "Tobi" });
    }
    expect(x?.ownerAvatarUrl).toBe("k");
  });

  it("a status move takes the status the service settled on", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { booking: { _id: "b1", status: "in_selection" }, status: "shoot_done" }));
    expect(await b.moveBookingToGroup("b1", "in_progress")).toMatchObject({ booking: { id: "b1" }, status: "shoot_done" });
  });

  it("members' permission flags come from either spelling; a missing limit reads as none", async () => {
    signedInHost();
    recordRequests(() =>
      jsonResponse(200, [{ id: "m1", team_member_id: "t1", role: "viewer", permissions: { can_view_gallery: true, canManageEvents: true } }]),
    );
    const [m] = await b.listBookingMembers("b1");
    expect(m?.permissions).toMatchObject({ canViewGallery: true, canManageEvents: true, canUploadEdited: false });
    expect(m?.allowed_event_ids).toEqual([]);
  });

  it("extra invoices carry their id from `_id` or `id`, bare or wrapped", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { invoice: { _id: "i9", price: 0 } }));
    expect((await b.createExtraInvoice("b1", { price: 0, label: "x" })).id).toBe("i9");
    recordRequests(() => jsonResponse(200, { id: "i8", price: 5 }));
    expect((await b.updateExtraInvoice("b1", "i8", { price: 5 })).id).toBe("i8");
  });

  it.each([
    ["an unreadable answer", () => jsonResponse(200, { unexpected: true })],
    ["a failure", () => jsonResponse(503, { error: "busy" })],
  ])("inquiries read as empty on %s", async (_label, answer) => {
    signedInHost();
    recordRequests(answer);
    expect(await c.listInquiries()).toEqual([]);
  });

  it("leads read as empty unless the answer is a list; clients fold both spellings", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { count: 3 }));
    expect(await c.listLeads()).toEqual([]);
    recordRequests(() => jsonResponse(200, { client: { _id: "c1", avatar_url: "k", is_shared: true } }));
    expect(await c.getClient("c1")).toMatchObject({ _id: "c1", avatarUrl: "k", isShared: true });
  });

  it("an inquiry's conversion answers the new booking", async () => {
    signedInHost();
    recordRequests(() => jsonResponse(200, { booking: { _id: "b7", booking_code: "QX" } }));
    expect(await c.convertInquiry("q1")).toMatchObject({ id: "b7", bookingCode: "QX" });
  });
});
