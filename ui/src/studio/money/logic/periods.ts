// The date ranges of the Money dashboard and of the money report, in local dates (YYYY-MM-DD).
import { formatCalendarDate, monthEnd, monthStart, parseCalendarDate, type CalendarDate } from "../../../lib/calendarDates";
import { InputError } from "../../../lib/inputError";

export type DashboardPeriod = "6m" | "3m" | "this_month" | "last_month" | "custom";
export type ReportPeriod = "this_month" | "last_month" | "this_quarter" | "ytd" | "last_year" | "custom";
export type Period = DashboardPeriod | ReportPeriod;

export const PERIOD_LABELS: Record<Exclude<Period, "custom">, string> = {
  "6m": "Last 6 months",
  "3m": "Last 3 months",
  this_month: "This month",
  last_month: "Last month",
  this_quarter: "This quarter",
  ytd: "Year to date",
  last_year: "Last year",
};

export interface DateRange {
  from: string;
  to: string;
}

export const START_AFTER_END = "Pick a start date before the end date.";

function dateOf(text: string, what: string): CalendarDate {
  const d = parseCalendarDate(text);
  if (!d || text.length !== 10) throw new InputError(`${what} must be a date written YYYY-MM-DD.`);
  return d;
}

function startOf(period: Exclude<Period, "custom">, today: CalendarDate): CalendarDate {
  switch (period) {
    case "6m":
      return monthStart(today, -5);
    case "3m":
      return monthStart(today, -2);
    case "this_month":
      return monthStart(today);
    case "last_month":
      return monthStart(today, -1);
    case "this_quarter":
      return monthStart(today, -((today.month - 1) % 3));
    case "ytd":
      return { year: today.year, month: 1, day: 1 };
    case "last_year":
      return { year: today.year - 1, month: 1, day: 1 };
  }
}

/**
 * The range of a period as seen on `today`. Ranges run to today except the closed ones (last
 * month, last year). A custom range defaults to the first of this month through today.
 */
export function periodRange(period: Period, today: string, custom: Partial<DateRange> = {}): DateRange {
  const now = dateOf(today, "Today");
  if (period === "custom") {
    const from = custom.from ? dateOf(custom.from, "The start") : monthStart(now);
    const to = custom.to ? dateOf(custom.to, "The end") : now;
    const range = { from: formatCalendarDate(from), to: formatCalendarDate(to) };
    if (range.from > range.to) throw new InputError(START_AFTER_END);
    return range;
  }
  const from = startOf(period, now);
  const to = period === "last_month" ? monthEnd(from) : period === "last_year" ? { year: from.year, month: 12, day: 31 } : now;
  return { from: formatCalendarDate(from), to: formatCalendarDate(to) };
}

/** The month before today's, YYYY-MM: the report the monthly e-mail sends. */
export function previousMonth(today: string): string {
  return formatCalendarDate(monthStart(dateOf(today, "Today"), -1)).slice(0, 7);
}

/** "2026-11" → "November 2026". */
export function monthLabel(month: string): string {
  const d = dateOf(`${month}-01`, "The month");
  return `${new Date(Date.UTC(d.year, d.month - 1, 1)).toLocaleString("en", { month: "long", timeZone: "UTC" })} ${d.year}`;
}

/** Every month a range touches, YYYY-MM, oldest first. */
export function monthsOf(range: DateRange): string[] {
  const to = dateOf(range.to, "The end");
  const end = to.year * 12 + to.month;
  const months: string[] = [];
  for (let m = monthStart(dateOf(range.from, "The start")); m.year * 12 + m.month <= end; m = monthStart(m, 1)) {
    months.push(formatCalendarDate(m).slice(0, 7));
  }
  return months;
}
