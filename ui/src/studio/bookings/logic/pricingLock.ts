// Why a booking's pricing can no longer be edited, if it cannot.
import type { Booking } from "../../../service/endpoints/bookings";
import { recordNumber } from "../../../lib/amounts";

export function pricingLockReason(b: Pick<Booking, "status" | "invoiceSharedAt" | "amountPaid">): string | undefined {
  if (b.status === "cancelled") return "This booking is cancelled.";
  if (b.invoiceSharedAt) return "The client already has this invoice, so its pricing is locked.";
  if ((recordNumber(b.amountPaid, "amountPaid") ?? 0) > 0) return "Pricing locks once a payment is confirmed.";
  return undefined;
}
