// Text forms the invoice PDF shares: amounts and dates as printed.
import { parseCalendarDate } from "../../../lib/calendarDates";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** The symbol, then the amount with two decimals and thousands separators. */
export function pdfAmount(amount: number, symbol: string): string {
  const digits = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(Math.abs(amount));
  return `${amount < 0 ? "-" : ""}${symbol}${digits}`;
}

/** "Mon D, YYYY" from a date or date-time string; undefined when it is not a date. */
export function pdfDate(value: unknown): string | undefined {
  const d = parseCalendarDate(value);
  return d ? `${MONTHS[d.month - 1]} ${d.day}, ${d.year}` : undefined;
}

/** A multi-day range: "Mon D–D, YYYY", "Mon D – Mon D, YYYY" or "Mon D, YYYY – Mon D, YYYY". */
export function dateRange(start: unknown, end: unknown): string | undefined {
  const a = parseCalendarDate(start);
  const b = parseCalendarDate(end);
  if (!a || !b) return undefined;
  const ma = MONTHS[a.month - 1];
  const mb = MONTHS[b.month - 1];
  if (a.year !== b.year) return `${ma} ${a.day}, ${a.year} – ${mb} ${b.day}, ${b.year}`;
  if (a.month !== b.month) return `${ma} ${a.day} – ${mb} ${b.day}, ${a.year}`;
  return `${ma} ${a.day}–${b.day}, ${a.year}`;
}
