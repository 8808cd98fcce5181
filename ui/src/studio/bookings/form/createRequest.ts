// The create request from the booking form's fields, priced with the quote computation.
import type { BookingDraft, PaymentInstallment, QuoteLine } from "../../../service/endpoints/bookings";
import { computeQuote, type Quote } from "../logic/quote";

export interface SoldItem {
  id: string;
  name: string;
  price: number;
  quantity: number;
}

export type AmountOrPercent = { kind: "percent"; value: number } | { kind: "amount"; value: number };

export interface BookingForm {
  clientId?: string;
  /** A client made with the booking, when none is chosen. */
  newClient?: { name: string; email: string };
  title: string;
  bookingType: "shoot" | "event";
  eventDate: string;
  eventEndDate: string;
  isAllDay: boolean;
  eventTime: string;
  eventEndTime: string;
  eventLocation: string;
  calendarId: string;
  headcount?: number;
  packages: SoldItem[];
  addOns: SoldItem[];
  quoteLines: QuoteLine[];
  locationFee?: number;
  customNote: string;
  discount: AmountOrPercent;
  vatRate?: number;
  taxLabel: string;
  deposit: AmountOrPercent;
  /** Set when the payment is split into installments. */
  installments?: PaymentInstallment[];
  allowConflict: boolean;
}

export function formQuote(f: BookingForm): Quote {
  return computeQuote({
    packages: f.packages,
    addOns: f.addOns,
    locationFee: f.locationFee,
    extraCharges: f.quoteLines.map((l) => l.amount),
    ...(f.discount.kind === "amount" ? { discountAmount: f.discount.value } : { discountPercent: f.discount.value }),
    vatRate: f.vatRate,
    ...(f.deposit.kind === "amount" ? { depositAmount: f.deposit.value } : { depositPercent: f.deposit.value }),
  });
}

/** Throws `InputError` when the pricing cannot be computed. */
export function createRequest(f: BookingForm): BookingDraft {
  const q = formQuote(f);
  const title = f.title.trim() || "Project";
  const body: BookingDraft = {
    title,
    eventTitle: title,
    paymentMode: "pay_now",
    bookingType: f.bookingType,
    allowConflict: f.allowConflict,
    serviceIds: f.packages.map((p) => p.id),
    addOnIds: f.addOns.map((a) => a.id),
    serviceQuantities: f.packages.map((p) => ({ serviceId: p.id, quantity: p.quantity })),
    addOnQuantities: f.addOns.map((a) => ({ addOnId: a.id, quantity: a.quantity })),
    quoteLines: f.quoteLines,
    vatRate: f.vatRate ?? 0,
    taxLabel: f.taxLabel.trim() || undefined,
    depositPercent: f.deposit.kind === "amount" ? 0 : f.deposit.value,
    ...(f.discount.kind === "amount" ? { discountAmount: f.discount.value } : { discountPercent: f.discount.value }),
  };
  if (f.eventDate) body.eventDate = f.eventDate;
  if (f.bookingType === "shoot" && f.eventEndDate && f.eventDate && f.eventEndDate > f.eventDate) body.eventEndDate = f.eventEndDate;
  if (f.isAllDay) body.isAllDay = true;
  else if (f.eventTime) {
    body.eventTime = f.eventTime;
    if (f.eventEndTime) body.eventEndTime = f.eventEndTime;
  }
  if (f.eventLocation.trim()) body.eventLocation = f.eventLocation.trim();
  if (f.bookingType === "event" && f.calendarId) body.calendarId = f.calendarId;
  if (f.headcount && f.headcount > 0) body.headcount = f.headcount;
  if (f.locationFee && f.locationFee > 0) body.locationFee = f.locationFee;
  if (f.customNote.trim()) body.customNote = f.customNote.trim();
  if (f.installments && f.installments.length > 0) body.paymentSchedule = f.installments;
  const amounts = { clientTotal: q.total, depositAmount: q.deposit, discountAmount: q.discount };
  if (amounts.clientTotal > 0 || amounts.depositAmount > 0 || amounts.discountAmount > 0) body.amounts = amounts;
  const newClient = !f.clientId && f.newClient?.name.trim() ? f.newClient : undefined;
  if (f.clientId || newClient || f.packages.length > 0) {
    // The client form: the service reads what is sold as [{id}].
    if (f.clientId) body.clientId = f.clientId;
    else if (newClient) body.client = { name: newClient.name.trim(), ...(newClient.email.trim() ? { email: newClient.email.trim() } : {}) };
    body.services = f.packages.map((p) => ({ id: p.id }));
    body.addOns = f.addOns.map((a) => ({ id: a.id }));
  } else body.workflowMode = "photo_selection";
  return body;
}

/** The toast after a booking is created. */
export function createdMessage(total: number, clientName: string | undefined, paymentsSetUp: boolean): string {
  if (total > 0 && !paymentsSetUp) return "Booking created — set up payments before sharing the invoice";
  if (total > 0)
    return clientName
      ? `Booking created for ${clientName} — invoice stays private until you share the invoice`
      : "Booking created — invoice stays private until you share the invoice";
  return clientName ? `Booking created for ${clientName}` : "Booking created";
}
