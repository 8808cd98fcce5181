// A booking's invoice and schedule together, for the screens; a broken record reads as an error
// instead of stopping the screen.
import type { Booking } from "../../../service/endpoints/bookings";
import { invoiceBreakdown, type InvoiceBreakdown } from "./invoiceBreakdown";
import { scheduleRows } from "./scheduleRows";
import { walkSchedule, type ScheduleWalk } from "./scheduleWalk";

export interface BookingMoney {
  breakdown: InvoiceBreakdown;
  walk: ScheduleWalk;
  hasPlan: boolean;
}

export function bookingMoney(b: Booking, today: string): BookingMoney | Error {
  try {
    const breakdown = invoiceBreakdown(b);
    const walk = walkSchedule(scheduleRows(b, breakdown.total, breakdown.deposit), breakdown.paid, today);
    return { breakdown, walk, hasPlan: (b.paymentSchedule?.length ?? 0) > 0 };
  } catch (e) {
    return e instanceof Error ? e : new Error(String(e));
  }
}
