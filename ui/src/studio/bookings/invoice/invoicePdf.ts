// The booking's invoice as an A4 PDF, drawn on the desktop with the bundled sans fonts.
import fontkit from "@pdf-lib/fontkit";
import { PDFDocument, PDFName, PDFString, rgb, type PDFFont, type PDFImage, type PDFPage } from "pdf-lib";
import type { PaymentMeans } from "../../../service/endpoints/galleries";
import type { InvoiceBreakdown } from "../logic/invoiceBreakdown";
import type { ScheduleWalk } from "../logic/scheduleWalk";
import { pdfAmount, pdfDate } from "./pdfText";

export interface InvoiceDocument {
  studio: { name: string; location?: string; email?: string };
  /** PNG or JPEG bytes; left out when absent or unreadable. */
  logo?: Uint8Array;
  invoiceNumber?: string;
  createdAt?: string;
  clientName?: string;
  /** Shown under the client for multi-day events. */
  dateRange?: string;
  /** Used when there are no lines: the booking title, else "Photography". */
  title?: string;
  breakdown: InvoiceBreakdown;
  walk: ScheduleWalk;
  currencyCode: string;
  currencySymbol: string;
  bookingUrl?: string;
  payment: PaymentMeans;
  note?: string;
}

export interface PdfFonts {
  regular: Uint8Array;
  bold: Uint8Array;
}

const A4 = { width: 595.28, height: 841.89 };
const MARGIN = 48;
const CONTINUE_AT = 68;
const ACCENT = rgb(12 / 255, 95 / 255, 71 / 255);
const TEXT = rgb(23 / 255, 23 / 255, 23 / 255);
const GREY = rgb(110 / 255, 110 / 255, 110 / 255);
const LIGHT = rgb(158 / 255, 158 / 255, 158 / 255);
const RULE = rgb(223 / 255, 223 / 255, 223 / 255);
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47];

type Color = typeof TEXT;

/** Draws top-down: `y` is the distance from the page's top edge; a block that would pass the bottom margin starts a new page. */
class Writer {
  page: PDFPage;
  y = MARGIN;
  constructor(
    private doc: PDFDocument,
    readonly regular: PDFFont,
    readonly bold: PDFFont,
  ) {
    this.page = doc.addPage([A4.width, A4.height]);
  }
  ensure(height: number): void {
    if (this.y + height <= A4.height - MARGIN) return;
    this.page = this.doc.addPage([A4.width, A4.height]);
    this.y = CONTINUE_AT;
  }
  text(s: string, x: number, opts: { size: number; bold?: boolean; color?: Color; right?: boolean; dy?: number }): void {
    const font = opts.bold ? this.bold : this.regular;
    const left = opts.right ? x - font.widthOfTextAtSize(s, opts.size) : x;
    this.page.drawText(s, { x: left, y: A4.height - (this.y + (opts.dy ?? 0)) - opts.size, size: opts.size, font, color: opts.color ?? TEXT });
  }
  rule(color: Color = RULE, thickness = 0.75): void {
    const y = A4.height - this.y;
    this.page.drawLine({ start: { x: MARGIN, y }, end: { x: A4.width - MARGIN, y }, thickness, color });
  }
  width(s: string, size: number, bold = false): number {
    return (bold ? this.bold : this.regular).widthOfTextAtSize(s, size);
  }
  /** Words onto lines no wider than `max`. */
  wrap(s: string, size: number, max: number): string[] {
    const lines: string[] = [];
    for (const para of s.split("\n")) {
      let line = "";
      for (const word of para.split(/\s+/).filter(Boolean)) {
        const next = line ? `${line} ${word}` : word;
        if (line && this.width(next, size) > max) {
          lines.push(line);
          line = word;
        } else line = next;
      }
      lines.push(line);
    }
    return lines;
  }
}

async function embedLogo(doc: PDFDocument, bytes: Uint8Array | undefined): Promise<PDFImage | undefined> {
  if (!bytes || bytes.length < 4) return undefined;
  try {
    return PNG_SIGNATURE.every((b, i) => bytes[i] === b) ? await doc.embedPng(bytes) : await doc.embedJpg(bytes);
  } catch {
    return undefined;
  }
}

function link(page: PDFPage, x: number, y: number, w: number, h: number, url: string): void {
  const doc = page.doc;
  const annot = doc.context.register(
    doc.context.obj({
      Type: "Annot",
      Subtype: "Link",
      Rect: [x, y, x + w, y + h],
      Border: [0, 0, 0],
      A: { Type: "Action", S: "URI", URI: PDFString.of(url) },
    }),
  );
  page.node.set(PDFName.of("Annots"), doc.context.obj([annot]));
}

/** The accent "Pay online now" button, 26 pt high, linking to the client's page. */
function payButton(w: Writer, url: string): void {
  const label = "Pay online now";
  const width = w.width(label, 10, true) + 28;
  const bottom = A4.height - w.y - 26;
  w.page.drawRectangle({ x: MARGIN, y: bottom, width, height: 26, color: ACCENT });
  w.page.drawText(label, { x: MARGIN + 14, y: bottom + 9, size: 10, font: w.bold, color: rgb(1, 1, 1) });
  link(w.page, MARGIN, bottom, width, 26, url);
  w.y += 30;
}

/** What is due now: the next unsettled installment's label upper-cased (else "BALANCE") and its outstanding amount. */
function dueNow(d: InvoiceDocument): { label: string; amount: number; dueDate?: string } | undefined {
  if (!(d.breakdown.balance > 0)) return undefined;
  const next = d.walk.nextIndex === undefined ? undefined : d.walk.rows[d.walk.nextIndex];
  return next ? { label: next.label.toUpperCase(), amount: next.outstanding, dueDate: next.dueDate } : { label: "BALANCE", amount: d.breakdown.balance };
}

const quantityText = (q: number): string => (Number.isInteger(q) ? String(q) : q.toFixed(2));

export async function buildInvoicePdf(d: InvoiceDocument, fonts: PdfFonts): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  const w = new Writer(doc, await doc.embedFont(fonts.regular, { subset: true }), await doc.embedFont(fonts.bold, { subset: true }));
  const money = (a: number) => pdfAmount(a, d.currencySymbol);
  const right = A4.width - MARGIN;
  const due = dueNow(d);
  const dueLabel = due ? `${due.label} DUE (${d.currencyCode})` : "AMOUNT DUE";

  // Header: logo and studio on the left, the invoice facts on the right.
  const logo = await embedLogo(doc, d.logo);
  const textLeft = logo ? MARGIN + 62 + 12 : MARGIN;
  if (logo) w.page.drawImage(logo, { x: MARGIN, y: A4.height - MARGIN - 62, width: 62, height: 62 });
  w.text(d.studio.name, textLeft, { size: 15, bold: true });
  let dy = 20;
  for (const line of [d.studio.location, d.studio.email]) {
    if (!line) continue;
    w.text(line, textLeft, { size: 9.5, color: GREY, dy });
    dy += 13;
  }
  const facts: [string, string][] = [
    ["INVOICE", d.invoiceNumber ?? "—"],
    ["DATE", pdfDate(d.createdAt) ?? "—"],
  ];
  if (due?.dueDate) facts.push(["DUE", pdfDate(due.dueDate) ?? "—"]);
  if (due) facts.push([dueLabel, money(due.amount)]);
  let fy = 0;
  for (const [label, value] of facts) {
    w.text(label, right, { size: 7.5, color: LIGHT, right: true, dy: fy });
    w.text(value, right, { size: 10, bold: true, right: true, dy: fy + 10 });
    fy += 28;
  }
  w.y += Math.max(logo ? 62 : dy, fy) + 16;

  w.text("BILLED TO", MARGIN, { size: 7.5, color: LIGHT });
  w.text(d.clientName ?? "—", MARGIN, { size: 11, bold: true, dy: 11 });
  w.y += 28;
  if (d.dateRange) {
    w.text(d.dateRange, MARGIN, { size: 9.5, color: GREY });
    w.y += 14;
  }
  w.rule(ACCENT, 1.5);
  w.y += 14;

  // Line table.
  const col = { rate: right - 190, qty: right - 110, amount: right };
  const nameWidth = col.rate - MARGIN - 90;
  w.text("DESCRIPTION", MARGIN, { size: 7.5, color: LIGHT });
  w.text("RATE", col.rate, { size: 7.5, color: LIGHT, right: true });
  w.text("QTY", col.qty, { size: 7.5, color: LIGHT, right: true });
  w.text("AMOUNT", col.amount, { size: 7.5, color: LIGHT, right: true });
  w.y += 16;
  const b = d.breakdown;
  const rows =
    b.lines.length > 0
      ? b.lines.map((l) => ({ name: l.name, rate: l.unitPrice ?? l.price, qty: l.quantity ?? 1, amount: l.price }))
      : [{ name: d.title?.trim() || "Photography", rate: b.total, qty: 1, amount: b.total }];
  for (const r of rows) {
    const names = w.wrap(r.name, 10, nameWidth);
    w.ensure(names.length * 13 + 10);
    names.forEach((n, i) => w.text(n, MARGIN, { size: 10, dy: i * 13 }));
    w.text(money(r.rate), col.rate, { size: 10, right: true });
    w.text(quantityText(r.qty), col.qty, { size: 10, right: true });
    w.text(money(r.amount), col.amount, { size: 10, right: true });
    w.y += names.length * 13 + 6;
    w.rule();
    w.y += 8;
  }

  // Totals on the right.
  const totals: [string, string][] = [["SUBTOTAL", money(b.subtotal)]];
  if (b.discount > 0) totals.push([b.discountPercent ? `DISCOUNT (${b.discountPercent}%)` : "DISCOUNT", money(-b.discount)]);
  if (b.vat > 0) totals.push([`${(b.taxLabel ?? "TAX").toUpperCase()}${b.vatRate ? ` (${b.vatRate}%)` : ""}`, money(b.vat)]);
  totals.push(["TOTAL", money(b.total)]);
  if (b.paid > 0) totals.push(["AMOUNT PAID", money(b.paid)]);
  w.ensure(totals.length * 16 + 30);
  for (const [label, value] of totals) {
    w.text(label, right - 120, { size: 9, color: GREY, right: true });
    w.text(value, right, { size: 10, bold: label === "TOTAL", right: true });
    w.y += 16;
  }
  w.y += 4;
  w.text(dueLabel, right - 120, { size: 9, bold: true, color: ACCENT, right: true, dy: 4 });
  w.text(money(due?.amount ?? 0), right, { size: 16, bold: true, color: ACCENT, right: true });
  w.y += 28;
  const unsettled = d.walk.rows.filter((r) => !r.settled);
  if (unsettled.length > 1) {
    w.ensure(16 + unsettled.length * 14);
    w.text("UPCOMING PAYMENTS", right, { size: 7.5, color: LIGHT, right: true });
    w.y += 13;
    for (const r of unsettled) {
      const when = pdfDate(r.dueDate);
      w.text(`${r.label}  ${money(r.outstanding)}${when ? `  Due ${when}` : ""}`, right, { size: 9, right: true });
      w.y += 14;
    }
    w.y += 6;
  }

  // How to pay.
  const p = d.payment;
  if (due && (d.bookingUrl || hasManualMeans(p))) {
    w.ensure(40);
    w.text("HOW TO PAY", MARGIN, { size: 7.5, color: LIGHT });
    w.y += 14;
    if (d.bookingUrl) {
      w.ensure(44);
      payButton(w, d.bookingUrl);
      if (w.width(d.bookingUrl, 7.5) <= right - MARGIN) {
        w.text(d.bookingUrl, MARGIN, { size: 7.5, color: LIGHT });
        w.y += 12;
      }
    }
    manualMeans(w, p);
  }
  if (d.note) paragraph(w, "NOTE", d.note);
  if (p.policy) paragraph(w, "STUDIO POLICY", p.policy);
  return doc.save();
}

const bankOf = (p: PaymentMeans) => (p.bank && (p.bank.bankName || p.bank.bankAccountNumber) ? p.bank : undefined);
const mobileOf = (p: PaymentMeans) => (p.mobileMoney?.number ? p.mobileMoney : undefined);
const hasManualMeans = (p: PaymentMeans): boolean => !!(bankOf(p) || mobileOf(p) || p.instructions);

/** The ways to pay by hand: bank transfer, mobile money and the studio's instructions. */
function manualMeans(w: Writer, p: PaymentMeans): void {
  const block = (title: string, pairs: [string, string | undefined][]) => {
    const shown = pairs.filter((x): x is [string, string] => !!x[1]);
    w.ensure(14 + shown.length * 13);
    w.text(title, MARGIN, { size: 10, bold: true });
    w.y += 14;
    for (const [k, v] of shown) {
      w.text(`${k}: ${v}`, MARGIN, { size: 9.5, color: GREY });
      w.y += 13;
    }
    w.y += 4;
  };
  const bank = bankOf(p);
  const mobile = mobileOf(p);
  if (bank)
    block("Bank transfer", [
      ["Bank", bank.bankName],
      ["Account number", bank.bankAccountNumber],
      ["Account name", bank.bankAccountName],
    ]);
  if (mobile)
    block(mobile.label || "Mobile money", [
      [mobile.type === "paybill" ? "Paybill" : "Number", mobile.number],
      ["Account", mobile.account],
    ]);
  if (p.instructions) paragraph(w, undefined, p.instructions);
}

function paragraph(w: Writer, title: string | undefined, body: string): void {
  const lines = w.wrap(body, 9.5, A4.width - 2 * MARGIN);
  w.ensure(8 + (title ? 13 : 0) + Math.min(lines.length, 3) * 13);
  w.y += 8;
  if (title) {
    w.text(title, MARGIN, { size: 7.5, color: LIGHT });
    w.y += 13;
  }
  for (const line of lines) {
    w.ensure(13);
    w.text(line, MARGIN, { size: 9.5, color: GREY });
    w.y += 13;
  }
}

export interface ExtraInvoiceDocument {
  studioName: string;
  label: string;
  clientName?: string;
  price: number;
  paid: boolean;
  currencySymbol: string;
  payUrl?: string;
  /** Printed under the button while unpaid. */
  payment?: PaymentMeans;
}

/** The simpler invoice of extra deliverables. */
export async function buildExtraInvoicePdf(d: ExtraInvoiceDocument, fonts: PdfFonts): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.registerFontkit(fontkit);
  const w = new Writer(doc, await doc.embedFont(fonts.regular, { subset: true }), await doc.embedFont(fonts.bold, { subset: true }));
  const right = A4.width - MARGIN;
  const price = d.price > 0 ? pdfAmount(d.price, d.currencySymbol) : "Free";
  w.text(d.studioName, MARGIN, { size: 18, bold: true });
  w.y += 30;
  w.text("INVOICE", MARGIN, { size: 7.5, color: LIGHT });
  w.text(d.label, MARGIN, { size: 12, bold: true, dy: 11 });
  w.y += 32;
  w.text(`Bill to: ${d.clientName ?? "—"}`, MARGIN, { size: 10 });
  w.y += 22;
  w.rule(ACCENT, 1.5);
  w.y += 10;
  w.text(d.label, MARGIN, { size: 10 });
  w.text(price, right, { size: 10, right: true });
  w.y += 18;
  w.rule();
  w.y += 10;
  w.text("Total", right - 120, { size: 10, color: GREY, right: true });
  w.text(price, right, { size: 10, bold: true, right: true });
  w.y += 18;
  w.text(d.paid ? "Paid" : "Amount due", right - 120, { size: 10, color: GREY, right: true });
  w.text(price, right, { size: 14, bold: true, color: ACCENT, right: true });
  w.y += 30;
  const means = d.payment ?? {};
  if (!d.paid && (d.payUrl || hasManualMeans(means))) {
    w.text("PAYMENT", MARGIN, { size: 7.5, color: LIGHT });
    w.y += 14;
    if (d.payUrl) payButton(w, d.payUrl);
    manualMeans(w, means);
  }
  return doc.save();
}
