// The invoice and receipt messages sent by WhatsApp, SMS and Instagram, and their links.
import { describe, expect, it } from "vitest";
import { formatMoney } from "../../src/lib/money";
import { extraInvoiceLink, instagramLink, invoiceMessage, receiptMessage, smsLink } from "../../src/studio/bookings/share/shareTexts";

const format = (a: number) => formatMoney(a, "NGN");
const link = extraInvoiceLink("http://127.0.0.1:1/b/ABC?mode=extra", "e1");

describe("share texts", () => {
  it("writes the invoice and receipt messages", () => {
    expect(invoiceMessage({ clientName: "Ade", label: "Extra Edits", price: 15_000, link }, format)).toBe(
      "Hi Ade,\n\nHere's an invoice for extra edits.\nExtra Edits: ₦15,000.\n\nView & pay: http://127.0.0.1:1/b/ABC?mode=extra&invoice=e1",
    );
    expect(receiptMessage({ label: "Extra Edits", price: 15_000, link }, format)).toBe(
      "Hi there,\n\nHere's your receipt for extra edits.\nExtra Edits: ₦15,000 — paid.\n\nView receipt: http://127.0.0.1:1/b/ABC?mode=extra&invoice=e1",
    );
    expect(invoiceMessage({ clientName: "  ", label: "Prints", price: 0, link }, format)).toContain(
      "Hi there,\n\nHere's an invoice for prints.\nPrints: Free.",
    );
  });

  it.each([
    ["http://127.0.0.1:1/b/ABC", "e1", "http://127.0.0.1:1/b/ABC?invoice=e1"],
    ["http://127.0.0.1:1/b/ABC?mode=extra", "e1", "http://127.0.0.1:1/b/ABC?mode=extra&invoice=e1"],
    ["https://site.example/b/A%20B", "a&b=c/d", "https://site.example/b/A%20B?invoice=a%26b%3Dc%2Fd"],
  ])("links %s to invoice %s", (bookingUrl, id, expected) => {
    expect(extraInvoiceLink(bookingUrl, id)).toBe(expected);
  });

  it("builds the SMS and Instagram links", () => {
    expect(smsLink("+234 801 234 5678", "Hi & bye")).toBe("sms:+2348012345678&body=Hi%20%26%20bye");
    expect.soft(instagramLink("@ade.photos")).toBe("https://ig.me/m/ade.photos");
    expect(instagramLink("1234567")).toBeUndefined();
    expect(instagramLink(" ")).toBeUndefined();
  });
});
