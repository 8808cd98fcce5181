// One booking on the board: title, client, date, status, and its moves.
import { Menu, type MenuItem } from "../../../components/Menu";
import type { Booking, BookingGroup } from "../../../service/endpoints/bookings";
import { dateRange, pdfDate } from "../invoice/pdfText";
import { bookingMoney } from "../logic/bookingMoney";
import { localToday } from "../../../lib/calendarDates";
import { clientNameOf, displayTitle } from "../../../service/bookingNames";
import { statusLabel } from "./groups";

export const eventDateText = (b: Booking): string | undefined =>
  b.eventEndDate && b.eventDate && b.eventEndDate.slice(0, 10) > b.eventDate.slice(0, 10) ? dateRange(b.eventDate, b.eventEndDate) : pdfDate(b.eventDate);

export function BookingCard({
  booking,
  group,
  actions,
  flagged,
  onOpen,
}: {
  booking: Booking;
  group: BookingGroup;
  actions: MenuItem[];
  flagged: boolean;
  onOpen: (id: string) => void;
}) {
  const client = clientNameOf(booking);
  const when = eventDateText(booking);
  const money = bookingMoney(booking, localToday());
  const depositOutstanding = !(money instanceof Error) && money.breakdown.depositOutstanding;
  return (
    <li className={`booking-card ${flagged ? "flagged" : ""}`} data-testid={`card-${booking.id}`} data-group={group} data-flagged={flagged || undefined}>
      <button type="button" className="link" onClick={() => onOpen(booking.id)}>
        {displayTitle(booking)}
      </button>
      {client && <span className="muted small">{client}</span>}
      {when && <span className="muted small">{when}</span>}
      <span className="badge" data-testid="status">
        {statusLabel(booking.status, depositOutstanding)}
      </span>
      {actions.length > 0 && (
        <Menu
          label={`Actions for ${displayTitle(booking)}`}
          items={actions}
          trigger={
            <button type="button" className="btn ghost small" aria-label={`Actions for ${displayTitle(booking)}`}>
              ⋯
            </button>
          }
        />
      )}
    </li>
  );
}
