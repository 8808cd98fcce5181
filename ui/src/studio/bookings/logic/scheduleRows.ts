// The rows of a booking's payment schedule: its installment plan, or Deposit and Balance, or
// one Full payment. Shares are of the invoice total; the last row takes the remainder so the
// rows always add up to the total.
import type { Booking, PaymentInstallment } from "../../../service/endpoints/bookings";
import { formatCalendarDate, parseCalendarDate } from "../../../lib/calendarDates";
import { recordList, recordNumber, roundUnits } from "../../../lib/amounts";

export interface ScheduleRow {
  label: string;
  amount: number;
  /** YYYY-MM-DD; absent when due at once or the date is unknown. */
  dueDate?: string;
}

/** A usable due date: a real date after 1971 (earlier ones are placeholders for "none"). */
export function dueDateOf(value: unknown): string | undefined {
  const d = parseCalendarDate(value);
  return d && d.year > 1971 ? formatCalendarDate(d) : undefined;
}

/** `total` and `deposit` as the invoice breakdown worked them out. */
export function scheduleRows(b: Booking, total: number, deposit: number): ScheduleRow[] {
  const plan = recordList<PaymentInstallment>(b.paymentSchedule);
  if (plan.length > 0) {
    const rows: ScheduleRow[] = plan.map((p, i) => {
      const share = Math.max(0, recordNumber(p.percent, "percent") ?? 0);
      const due =
        p.dueOn === "immediately"
          ? undefined
          : p.dueOn === "event_date"
            ? dueDateOf(b.eventDate)
            : p.dueOn === "delivery_date"
              ? dueDateOf(b.deliveryDate)
              : dueDateOf(p.dueDate);
      return { label: (typeof p.label === "string" && p.label.trim()) || `Installment ${i + 1}`, amount: roundUnits((total * share) / 100), dueDate: due };
    });
    const last = rows[rows.length - 1];
    if (last) last.amount = Math.max(0, total - rows.slice(0, -1).reduce((s, r) => s + r.amount, 0));
    return rows;
  }
  const due = dueDateOf(b.paymentDueDate);
  if (deposit > 0 && deposit < total) {
    return [
      { label: "Deposit", amount: deposit },
      { label: "Balance", amount: total - deposit, dueDate: due },
    ];
  }
  return [{ label: "Full payment", amount: total, dueDate: due }];
}
