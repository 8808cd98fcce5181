// The month schedule: a grid of whole weeks from Sunday, blocked days from the availability's
// overrides, and the labels of a day's bookings.
import type { Availability } from "../../../service/endpoints/team";
import type { CalendarEntry } from "../../../service/endpoints/bookings";

const pad = (n: number) => String(n).padStart(2, "0");
const iso = (d: Date) => `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
const yearMonth = (month: string): [number, number] => [Number(month.slice(0, 4)), Number(month.slice(5, 7))];

/** The month ("YYYY-MM") as weeks of seven dates, Sunday first, padded with the neighbouring months' days. */
export function monthGrid(month: string): string[][] {
  const [y, m] = yearMonth(month);
  const first = new Date(Date.UTC(y, m - 1, 1));
  const last = new Date(Date.UTC(y, m, 0));
  const start = new Date(first);
  start.setUTCDate(1 - first.getUTCDay());
  const end = new Date(last);
  end.setUTCDate(last.getUTCDate() + (6 - last.getUTCDay()));
  const weeks: string[][] = [];
  for (const d = start; d <= end; d.setUTCDate(d.getUTCDate() + 1)) {
    if (d.getUTCDay() === 0) weeks.push([]);
    weeks[weeks.length - 1]?.push(iso(d));
  }
  return weeks;
}

/** The month before or after ("YYYY-MM"). */
export function shiftMonth(month: string, by: number): string {
  const [y, m] = yearMonth(month);
  const d = new Date(Date.UTC(y, m - 1 + by, 1));
  return `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}`;
}

export function blockedDays(av: Availability | undefined): Set<string> {
  return new Set((av?.dateOverrides ?? []).filter((o) => o.type === "blocked").map((o) => o.date));
}

/** The overrides with `date` blocked (added) or unblocked (its blocks removed). */
export function overridesWith(av: Availability | undefined, date: string, blocked: boolean): NonNullable<Availability["dateOverrides"]> {
  const rest = (av?.dateOverrides ?? []).filter((o) => !(o.date === date && o.type === "blocked"));
  return blocked ? [...rest, { date, type: "blocked" }] : rest;
}

/** "14:05" as "2:05 PM". */
export function timeLabel(hhmm: string | undefined): string | undefined {
  const m = /^(\d{1,2}):(\d{2})/.exec(hhmm ?? "");
  if (!m) return undefined;
  const h = Number(m[1]);
  return `${h % 12 === 0 ? 12 : h % 12}:${m[2]} ${h < 12 ? "AM" : "PM"}`;
}

export const hoursLabel = (n: number): string => `${n} ${n === 1 ? "hr" : "hrs"}`;

/** The entry's time as the day list shows it: "All day", "h:mm AM", and the hours of an upcoming booking. */
export function entryWhen(e: CalendarEntry, upcoming: boolean): string {
  const when = e.isAllDay === true ? "All day" : (timeLabel(e.eventTime) ?? "");
  const hours = typeof e.eventHours === "number" && e.eventHours > 0 && upcoming ? hoursLabel(e.eventHours) : "";
  return [when, hours].filter(Boolean).join(" · ");
}

export function blockWarning(entries: CalendarEntry[]): string {
  const n = entries.length;
  const titles = entries.map((e) => e.title || "Booking").join(", ");
  return `This day has ${n} booking${n === 1 ? "" : "s"} (${titles}). Blocking it only stops new bookings — existing ones stay.`;
}
