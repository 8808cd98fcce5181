// The booking form's conflict check: 400 ms after the last change of the fields it depends on,
// never twice in a row for the same question.
import { useEffect, useRef, useState } from "react";
import { checkConflicts, type ConflictCheck } from "../../../service/endpoints/bookings";
import { conflictCheckToSend, conflictText } from "../logic/conflicts";

export const CONFLICT_DEBOUNCE_MS = 400;

export interface ConflictState {
  /** The warning for the latest answer; undefined when nothing clashes. */
  warning?: string;
  /** The user chose to book anyway; sent as `allowConflict`. */
  override: boolean;
  setOverride: (on: boolean) => void;
}

export function useConflictCheck(check: Partial<ConflictCheck>): ConflictState {
  const [warning, setWarning] = useState<string>();
  const [override, setOverride] = useState(false);
  const last = useRef<ConflictCheck>(undefined);
  const { calendarId, eventDate, eventEndDate, eventTime, eventEndTime, isAllDay, bookingType, excludeBookingId, studioMembershipId } = check;

  useEffect(() => {
    const current = { calendarId, eventDate, eventEndDate, eventTime, eventEndTime, isAllDay, bookingType, excludeBookingId, studioMembershipId };
    let live = true;
    const timer = setTimeout(() => {
      const next = conflictCheckToSend(current, last.current);
      if (!next) return;
      last.current = next;
      checkConflicts(next).then(
        (answer) => {
          if (live) setWarning(conflictText(Array.isArray(answer.conflicts) ? answer.conflicts : [], answer.blockedDate));
        },
        // A failed check warns of nothing; the service still refuses a clash when the booking is saved.
        () => {
          if (live) setWarning(undefined);
        },
      );
    }, CONFLICT_DEBOUNCE_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [calendarId, eventDate, eventEndDate, eventTime, eventEndTime, isAllDay, bookingType, excludeBookingId, studioMembershipId]);

  return { warning, override, setOverride };
}
