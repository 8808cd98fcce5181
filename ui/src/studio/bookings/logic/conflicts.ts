// The conflict check of the booking form: when a check is worth sending, and the warning shown
// for the service's answer.
import type { ConflictCheck } from "../../../service/endpoints/bookings";
import type { Raw } from "../../../lib/json";
import { bool, text } from "../../../service/normalize";

export const BLOCKED_DATE_TEXT = "⚠️ This date is unavailable.";

/** One clashing booking as the service lists it: `title` (or `eventTitle`), `isAllDay`, `eventTime`. */
function describe(c: Raw): string {
  const title = text(c.title)?.trim() || text(c.eventTitle)?.trim() || "Booking";
  if (bool(c.isAllDay) === true) return `${title} all day`;
  const time = text(c.eventTime)?.trim();
  return time ? `${title} at ${time}` : title;
}

/** The warning for an answer; undefined when nothing clashes. A blocked date wins over clashes. */
export function conflictText(conflicts: Raw[], blockedDate: unknown): string | undefined {
  if (blockedDate) return BLOCKED_DATE_TEXT;
  if (conflicts.length === 0) return undefined;
  const named = conflicts.slice(0, 2).map(describe).join(" & ");
  const more = conflicts.length > 2 ? ` & ${conflicts.length - 2} more` : "";
  return `⚠️ This time conflicts with ${named}${more} on this calendar.`;
}

/**
 * The check to send for the form's current fields, or undefined when it should not be sent:
 * without a calendar or a date, or when it asks exactly what the last check asked.
 */
export function conflictCheckToSend(check: Partial<ConflictCheck>, last: ConflictCheck | undefined): ConflictCheck | undefined {
  if (!check.calendarId || !check.eventDate) return undefined;
  const next = { ...check, eventDate: check.eventDate };
  return last && sameCheck(next, last) ? undefined : next;
}

const CHECK_FIELDS: (keyof ConflictCheck)[] = [
  "calendarId",
  "eventDate",
  "eventEndDate",
  "eventTime",
  "eventEndTime",
  "isAllDay",
  "bookingType",
  "excludeBookingId",
  "studioMembershipId",
];

const sameCheck = (a: ConflictCheck, b: ConflictCheck): boolean => CHECK_FIELDS.every((f) => a[f] === b[f]);
