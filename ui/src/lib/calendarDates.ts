// Calendar dates as the service exchanges them (YYYY-MM-DD), with the month arithmetic that
// periods and due dates need. Plain year/month/day numbers: no time zone can shift a date.

export interface CalendarDate {
  year: number;
  /** 1 … 12. */
  month: number;
  day: number;
}

const pad = (n: number, width = 2) => String(n).padStart(width, "0");

export const daysInMonth = (year: number, month: number): number => new Date(Date.UTC(year, month, 0)).getUTCDate();

/** The date of the first 10 characters ("2026-03-01T10:00:00Z" reads 2026-03-01); undefined when not a real date. */
export function parseCalendarDate(text: unknown): CalendarDate | undefined {
  if (typeof text !== "string") return undefined;
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text.slice(0, 10));
  if (!m) return undefined;
  const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return undefined;
  return { year, month, day };
}

export const formatCalendarDate = (d: CalendarDate): string => `${pad(d.year, 4)}-${pad(d.month)}-${pad(d.day)}`;

/** The first day of the month `offset` months from the given date's month. */
export function monthStart(d: CalendarDate, offset = 0): CalendarDate {
  const index = d.year * 12 + (d.month - 1) + offset;
  return { year: Math.floor(index / 12), month: (index % 12) + 1, day: 1 };
}

export function monthEnd(d: CalendarDate): CalendarDate {
  return { year: d.year, month: d.month, day: daysInMonth(d.year, d.month) };
}

/** Today in the user's local time, YYYY-MM-DD: the "today" that periods and due dates are measured from. */
export function localToday(now: Date = new Date()): string {
  return formatCalendarDate({ year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() });
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** "2026-03-07" (or a date-time) → "7 Mar 2026"; text that is no date is shown as it is. */
export function dayLabel(text: string): string {
  const d = parseCalendarDate(text);
  return d ? `${d.day} ${MONTHS[d.month - 1]} ${d.year}` : text;
}
