// The invoice of a booking as its record states it: lines, discount, VAT, total, deposit, paid
// and balance. The total reconciles the stored total with the sum of the parts.
import type { Booking, QuoteLine } from "../../../service/endpoints/bookings";
import { text } from "../../../service/normalize";
import { recordList, recordNumber, round2, roundUnits } from "../../../lib/amounts";
import { InputError } from "../../../lib/inputError";
import { depositPercentShown, depositRequired } from "./deposit";

export interface InvoiceLine {
  kind: "package" | "addOn" | "quote" | "fee";
  name: string;
  price: number;
  /** Set only when shown: a quantity other than 1 (packages, add-ons) or a positive one (quote lines). */
  quantity?: number;
  unitPrice?: number;
}

export interface InvoiceBreakdown {
  lines: InvoiceLine[];
  discount: number;
  /** For "DISCOUNT ({p}%)". */
  discountPercent?: number;
  vat: number;
  vatRate?: number;
  taxLabel?: string;
  /** Total + discount − VAT. */
  subtotal: number;
  total: number;
  deposit: number;
  depositPercent?: number;
  paid: number;
  balance: number;
  depositOutstanding: boolean;
  /** There is something to itemise: a line, a discount or VAT. */
  hasBreakdown: boolean;
}

type Named = { _id?: string; name?: string };

/** Each word's first letter upper-cased, the rest lower-cased. */
export function titleCase(name: string): string {
  return name
    .split(" ")
    .map((w) => w.charAt(0).toUpperCase() + w.slice(1).toLowerCase())
    .join(" ");
}

/** "INV-" and the number padded to 4 digits. */
export function invoiceNumberLabel(n: number | string): string {
  const digits = typeof n === "number" ? (Number.isInteger(n) && n >= 0 ? String(n) : "") : n.trim();
  if (!/^\d+$/.test(digits)) throw new InputError(`Invoice number ${JSON.stringify(n)} is not a whole number.`);
  return `INV-${digits.padStart(4, "0")}`;
}

/** Sold items given as objects with a name; bare ids name nothing to show. */
const named = <T extends Named>(items: unknown): T[] => recordList<T>(items).filter((i) => typeof i.name === "string" && i.name !== "");

function quantityOf(list: unknown, idKey: string, id: string | undefined, whole: boolean): number {
  const entry = recordList<Record<string, unknown>>(list).find((q) => q[idKey] === id);
  const q = recordNumber(entry?.quantity, "quantity") ?? 1;
  const n = whole ? Math.trunc(q) : q;
  // A zero or negative quantity on a sold item is a broken record; it is sold once.
  return n > 0 ? n : 1;
}

function itemLine(kind: "package" | "addOn", name: string, unit: number, quantity: number): InvoiceLine {
  const price = roundUnits(unit * quantity);
  return quantity === 1 ? { kind, name: titleCase(name), price } : { kind, name: titleCase(name), price, quantity, unitPrice: unit };
}

export function invoiceBreakdown(b: Booking): InvoiceBreakdown {
  const n = (field: keyof Booking): number => recordNumber(b[field], field) ?? 0;

  const packages = named<{ _id?: string; name?: string; basePrice?: number }>(b.serviceIds).map((p) =>
    itemLine("package", p.name ?? "", recordNumber(p.basePrice, "basePrice") ?? 0, quantityOf(b.serviceQuantities, "serviceId", p._id, true)),
  );
  if (packages.length === 0) {
    const price = recordNumber(b.basePrice, "basePrice") ?? n("totalAmount");
    if (price > 0) packages.push({ kind: "package", name: text(b.serviceName)?.trim() || "Service", price });
  }
  const raw = b as Booking & { addOns?: Booking["addOnIds"] };
  const addOns = named<{ _id?: string; name?: string; price?: number }>(b.addOnIds ?? raw.addOns).map((a) =>
    itemLine("addOn", a.name ?? "", recordNumber(a.price, "price") ?? 0, quantityOf(b.addOnQuantities, "addOnId", a._id, false)),
  );
  const quoteLines: InvoiceLine[] = recordList<QuoteLine>(b.quoteLines)
    .filter((q) => (recordNumber(q.amount, "amount") ?? 0) > 0 && typeof q.label === "string" && q.label !== "")
    .map((q) => {
      const quantity = recordNumber(q.quantity, "quantity") ?? 0;
      const unitPrice = recordNumber(q.unitAmount, "unitAmount") ?? 0;
      return {
        kind: "quote" as const,
        name: q.label,
        price: recordNumber(q.amount, "amount") ?? 0,
        quantity: quantity > 0 ? quantity : undefined,
        unitPrice: unitPrice > 0 ? unitPrice : undefined,
      };
    });
  const sum = (lines: InvoiceLine[]) => lines.reduce((s, l) => s + l.price, 0);
  const fee = Math.max(0, n("locationFee"));
  const vat = Math.max(0, n("vatAmount"));
  // Quote lines (extra time, extra people) are part of what is sold, as in the booking form: a
  // percentage discount applies to them, and the sum of the parts includes them, so a booking
  // with a discount and extra time does not lose the extra time from its total.
  const gross = sum(packages) + sum(addOns) + sum(quoteLines) + fee;

  const storedDiscount = n("discountAmount");
  const discountPercent = n("discountPercent");
  const discount = storedDiscount > 0 ? storedDiscount : discountPercent > 0 ? roundUnits((gross * discountPercent) / 100) : 0;

  // A stored total above the discounted sum was saved before the discount: the sum wins.
  const parts = gross - discount;
  const t = Math.max(0, n("totalAmount"));
  const d = Math.max(0, parts + vat);
  let total: number;
  if (discount > 0) total = t > d && t >= parts - 1 ? d : t > 0 ? t : d;
  else total = t > 0 ? t : d;

  const deposit = depositRequired(total, n("depositPercent"), n("depositAmount"));

  const lines = [...packages, ...addOns, ...quoteLines];
  if (fee > 0) lines.push({ kind: "fee", name: "Location fee", price: fee });
  else {
    const remainder = round2(total - parts - vat);
    if (remainder !== 0) lines.push({ kind: "fee", name: "Location & fees", price: remainder });
  }

  const net = total - vat;
  const storedRate = n("vatRate");
  const vatRate = storedRate > 0 ? storedRate : vat > 0 && net > 0 ? roundUnits((vat * 100) / net) : undefined;
  const paid = Math.max(0, n("amountPaid"));

  return {
    lines,
    discount,
    discountPercent: discountPercent > 0 ? discountPercent : undefined,
    vat,
    vatRate,
    taxLabel: text(b.taxLabel)?.trim() || undefined,
    subtotal: total + discount - vat,
    total,
    deposit,
    depositPercent: depositPercentShown(total, deposit, n("depositPercent")),
    paid,
    balance: Math.max(0, total - paid),
    depositOutstanding: deposit > 0 && paid < deposit,
    hasBreakdown: lines.length > 0 || discount > 0 || vat > 0,
  };
}
