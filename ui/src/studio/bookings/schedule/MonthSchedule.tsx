// The month schedule: bookings by day, blocked days, and blocking or unblocking a day.
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import { ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys } from "../../../service/cache";
import { getBookingCalendar, type CalendarEntry } from "../../../service/endpoints/bookings";
import { getAvailability, updateAvailability, type Availability } from "../../../service/endpoints/team";
import { ApiError } from "../../../service/errors";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { localToday } from "../../../lib/calendarDates";
import { pdfDate } from "../invoice/pdfText";
import { blockWarning, blockedDays, entryWhen, monthGrid, overridesWith, shiftMonth } from "../logic/monthSchedule";

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const OWNER_ONLY = "Only the studio owner can block dates";

export function MonthSchedule({ onOpen, today = localToday() }: { onOpen: (bookingId: string) => void; today?: string }) {
  const [month, setMonth] = useState(today.slice(0, 7));
  const [day, setDay] = useState<string>();
  const [confirmBlock, setConfirmBlock] = useState(false);
  const calendar = useServiceData(cacheKeys.bookingsCalendar(month), () => getBookingCalendar(month));
  const availability = useServiceData(cacheKeys.schedulingAvailability, getAvailability);
  const mutate = useMutation();
  const blocked = blockedDays(availability.data);

  if (calendar.loading) return <LoadingState />;
  if (!calendar.data) return <ErrorState error="Could not load schedule" onRetry={calendar.reload} />;
  const days = calendar.data.days;
  const dayEntries: CalendarEntry[] = day ? (days[day] ?? []) : [];

  const setBlocked = (date: string, on: boolean) =>
    mutate<Availability, Availability>({
      key: cacheKeys.schedulingAvailability,
      optimistic: (current) => ({ ...current, dateOverrides: overridesWith(current, date, on) }),
      send: () =>
        updateAvailability({ dateOverrides: overridesWith(availability.data, date, on) }).catch((e: unknown) => {
          throw e instanceof ApiError && e.status === 403 ? new ApiError(OWNER_ONLY, 403) : e;
        }),
      failure: "Could not update this date",
    });
  const toggleDay = () => {
    if (!day) return;
    if (blocked.has(day)) void setBlocked(day, false);
    else if (dayEntries.length > 0) setConfirmBlock(true);
    else void setBlocked(day, true);
  };

  return (
    <section className="month-schedule" aria-label="Schedule" data-testid="month-schedule">
      <header className="row">
        <button type="button" className="btn ghost small" aria-label="Previous month" onClick={() => setMonth(shiftMonth(month, -1))}>
          ‹
        </button>
        <h2>{pdfDate(`${month}-01`)?.replace(/ \d+,/, "")}</h2>
        <button type="button" className="btn ghost small" aria-label="Next month" onClick={() => setMonth(shiftMonth(month, 1))}>
          ›
        </button>
      </header>
      <table className="month-grid">
        <thead>
          <tr>
            {WEEKDAYS.map((d) => (
              <th key={d} scope="col">
                {d}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthGrid(month).map((week) => (
            <tr key={week[0]}>
              {week.map((date) => (
                <td
                  key={date}
                  data-outside={!date.startsWith(month) || undefined}
                  data-blocked={blocked.has(date) || undefined}
                  data-selected={date === day || undefined}
                >
                  <button type="button" className="day" onClick={() => setDay(date)} aria-label={pdfDate(date)}>
                    <span className="day-number">{Number(date.slice(8))}</span>
                    {blocked.has(date) && <span className="badge danger">Blocked</span>}
                    {(days[date] ?? []).slice(0, 3).map((e) => (
                      <span key={e.bookingId ?? e.title} className="chip">
                        {e.title}
                      </span>
                    ))}
                  </button>
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
      {day && (
        <div className="day-panel" data-testid="day-panel">
          <h3>{pdfDate(day)}</h3>
          {dayEntries.length === 0 ? (
            <p className="muted">No bookings</p>
          ) : (
            <ul>
              {dayEntries.map((e) => (
                <li key={e.bookingId}>
                  <button type="button" className="link" onClick={() => e.bookingId && onOpen(e.bookingId)}>
                    {e.title}
                  </button>
                  <span className="muted small"> {entryWhen(e, day >= today)}</span>
                </li>
              ))}
            </ul>
          )}
          <button type="button" className="btn" onClick={toggleDay}>
            {blocked.has(day) ? "Unblock this day" : "Block this day"}
          </button>
        </div>
      )}
      <div className="unscheduled">
        <h3>Unscheduled</h3>
        <p className="muted small">Bookings without a shoot date</p>
        <ul>
          {(calendar.data.unscheduled ?? []).map((e) => (
            <li key={e.bookingId}>
              <button type="button" className="link" onClick={() => e.bookingId && onOpen(e.bookingId)}>
                {e.title}
              </button>
            </li>
          ))}
        </ul>
      </div>
      <Confirm
        open={confirmBlock}
        onOpenChange={setConfirmBlock}
        title="Block this day?"
        message={blockWarning(dayEntries)}
        confirmLabel="Block anyway"
        onConfirm={async () => {
          if (day) await setBlocked(day, true);
        }}
      />
    </section>
  );
}
