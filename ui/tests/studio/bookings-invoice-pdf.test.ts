// @vitest-environment node
/// <reference types="node" />
// The invoice PDF read back with pdftotext: the lines, totals and what is due.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import type { Booking } from "../../src/service/endpoints/bookings";
import { buildExtraInvoicePdf, buildInvoicePdf, type InvoiceDocument } from "../../src/studio/bookings/invoice/invoicePdf";
import { invoiceBreakdown } from "../../src/studio/bookings/logic/invoiceBreakdown";
import { scheduleRows } from "../../src/studio/bookings/logic/scheduleRows";
import { walkSchedule } from "../../src/studio/bookings/logic/scheduleWalk";

const fontDir = join(__dirname, "../../../assets/fonts");
const fonts = {
  regular: new Uint8Array(readFileSync(join(fontDir, "LiberationSans-Regular.ttf"))),
  bold: new Uint8Array(readFileSync(join(fontDir, "LiberationSans-Bold.ttf"))),
};
const dir = mkdtempSync(join(tmpdir(), "pelgo-invoice-"));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function textOf(bytes: Uint8Array, name: string): string {
  const file = join(dir, name);
  writeFileSync(file, bytes);
  return execFileSync("pdftotext", ["-layout", file, "-"]).toString();
}

// Two packages (one twice), 10 % off, 7.5 % VAT, three installments, the first paid.
const booking: Booking = {
  id: "b1",
  isShared: false,
  title: "Ade wedding",
  createdAt: "2026-03-02T10:00:00Z",
  eventDate: "2026-06-10",
  eventEndDate: "2026-06-12",
  serviceIds: [
    { _id: "p1", name: "wedding FULL day", basePrice: 300_000 },
    { _id: "p2", name: "Engagement shoot", basePrice: 50_000 },
  ],
  serviceQuantities: [{ serviceId: "p2", quantity: 2 }],
  discountPercent: 10,
  discountAmount: 40_000,
  vatRate: 7.5,
  vatAmount: 27_000,
  totalAmount: 387_000,
  amountPaid: 129_000,
  paymentSchedule: [
    { label: "Deposit", percent: 33.33, dueOn: "immediately" },
    { label: "Second", percent: 33.33, dueOn: "fixed_date", dueDate: "2026-05-01" },
    { label: "Final", percent: 33.34, dueOn: "fixed_date", dueDate: "2026-06-01" },
  ],
};

function document(b: Booking, extra: Partial<InvoiceDocument> = {}): InvoiceDocument {
  const breakdown = invoiceBreakdown(b);
  const walk = walkSchedule(scheduleRows(b, breakdown.total, breakdown.deposit), breakdown.paid, "2026-04-01");
  return {
    studio: { name: "Lagos Light Studio", location: "Lekki, Lagos", email: "hello@light.test" },
    invoiceNumber: "INV-0042",
    createdAt: b.createdAt,
    clientName: "Ade Bello",
    dateRange: "Jun 10–12, 2026",
    title: b.title,
    breakdown,
    walk,
    currencyCode: "NGN",
    currencySymbol: "₦",
    bookingUrl: "http://127.0.0.1:1/b/ABC123",
    payment: {
      bank: { bankName: "GTBank", bankAccountNumber: "0123456789", bankAccountName: "Lagos Light" },
      mobileMoney: { label: "M-Pesa Paybill", type: "paybill", number: "247247", account: "LIGHT" },
      instructions: "Quote INV-0042 with your transfer.",
      policy: "Deposits are not refundable.",
    },
    note: "Thank you for choosing us.",
    ...extra,
  };
}

describe("invoice PDF", () => {
  it("is A4 with the lines, totals, installments and payment means as text", async () => {
    const bytes = await buildInvoicePdf(document(booking), fonts);
    const info = execFileSync("pdfinfo", ["-"], { input: bytes }).toString();
    expect(info).toMatch(/Page size:\s+595\.28 x 841\.89/);
    const fontsUsed = execFileSync("pdffonts", ["-"], { input: bytes }).toString();
    expect(fontsUsed).toMatch(/LiberationSans\b.*yes/);
    expect(fontsUsed).toMatch(/LiberationSans-Bold.*yes/);

    const text = textOf(bytes, "full.pdf");
    for (const expected of [
      "Lagos Light Studio",
      "Lekki, Lagos",
      "INV-0042",
      "Mar 2, 2026",
      "BILLED TO",
      "Ade Bello",
      "Jun 10–12, 2026",
      "Wedding Full Day",
      "Engagement Shoot",
      "₦100,000.00",
      "SUBTOTAL",
      "₦400,000.00",
      "DISCOUNT (10%)",
      "-₦40,000.00",
      "TAX (7.5%)",
      "₦27,000.00",
      "TOTAL",
      "₦387,000.00",
      "AMOUNT PAID",
      "₦129,000.00",
      "SECOND DUE (NGN)",
      "May 1, 2026",
      "UPCOMING PAYMENTS",
      "Due Jun 1, 2026",
      "HOW TO PAY",
      "Pay online now",
      "Bank transfer",
      "Bank: GTBank",
      "Account number: 0123456789",
      "Account name: Lagos Light",
      "M-Pesa Paybill",
      "Paybill: 247247",
      "Account: LIGHT",
      "Quote INV-0042 with your transfer.",
      "NOTE",
      "STUDIO POLICY",
    ])
      expect(text).toContain(expected);
    // Rows of 128,987, 128,987 and the remainder 129,026; the 13 paid beyond the first row lowers the second.
    expect(text).toMatch(/SECOND DUE \(NGN\)\s+₦128,974\.00/);
    expect(text).toMatch(/Second\s+₦128,974\.00/);
    expect(text).toMatch(/Final\s+₦129,026\.00/);
  });

  it("shows the title line, AMOUNT DUE 0 and no payment block when fully paid", async () => {
    const paid: Booking = { id: "b2", isShared: false, title: "", totalAmount: 80_000, amountPaid: 80_000 };
    const text = textOf(await buildInvoicePdf(document(paid, { invoiceNumber: undefined, dateRange: undefined }), fonts), "paid.pdf");
    expect(text).toContain("Service");
    expect(text).toMatch(/AMOUNT DUE\s+₦0\.00/);
    expect(text).toContain("INVOICE");
    expect(text).toContain("—");
    expect(text).not.toContain("HOW TO PAY");
    expect(text).not.toContain("UPCOMING PAYMENTS");
  });

  it("breaks long invoices onto further pages", async () => {
    const many: Booking = {
      ...booking,
      serviceIds: Array.from({ length: 60 }, (_, i) => ({ _id: `s${i}`, name: `Package number ${i + 1}`, basePrice: 1_000 })),
      serviceQuantities: [],
      discountAmount: 0,
      discountPercent: 0,
      vatAmount: 0,
      vatRate: 0,
      totalAmount: 60_000,
      amountPaid: 0,
    };
    const bytes = await buildInvoicePdf(document(many), fonts);
    expect(execFileSync("pdfinfo", ["-"], { input: bytes }).toString()).toMatch(/Pages:\s+[2-9]/);
    expect(textOf(bytes, "long.pdf")).toContain("Package Number 60");
  });

  it("writes the extra-deliverables invoice, paid and unpaid", async () => {
    const base = {
      studioName: "Lagos Light Studio",
      label: "Extra edits",
      clientName: "Ade Bello",
      currencySymbol: "₦",
      payUrl: "http://127.0.0.1:1/b/ABC&invoice=e1",
    };
    const payment = { bank: { bankName: "GTBank", bankAccountNumber: "0123456789", bankAccountName: "Lagos Light" } };
    const unpaid = textOf(await buildExtraInvoicePdf({ ...base, price: 15_000, paid: false, payment }, fonts), "extra.pdf");
    for (const s of [
      "Lagos Light Studio",
      "INVOICE",
      "Extra edits",
      "Bill to: Ade Bello",
      "Total",
      "₦15,000.00",
      "Amount due",
      "PAYMENT",
      "Pay online now",
      "Bank transfer",
      "Account number: 0123456789",
    ]) {
      expect(unpaid).toContain(s);
    }
    const paid = textOf(await buildExtraInvoicePdf({ ...base, price: 0, paid: true, payment }, fonts), "extra-paid.pdf");
    expect(paid).toContain("Free");
    expect(paid).toMatch(/\bPaid\b/);
    expect(paid).not.toContain("PAYMENT");
    expect(paid).not.toContain("Bank transfer");
  });
});
