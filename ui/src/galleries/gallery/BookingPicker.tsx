// Choosing the booking a gallery moves to: the studio's own bookings, searchable.
import { useMemo, useState } from "react";
import { Dialog } from "../../components/Dialog";
import { TextField } from "../../components/Form";
import { EmptyState, ErrorState, LoadingState } from "../../components/states";
import { cacheKeys } from "../../service/cache";
import { useServiceData } from "../../service/data/useServiceData";
import { listBookings, type Booking } from "../../service/endpoints/bookings";

export interface BookingChoice {
  id: string;
  name: string;
}

export const bookingName = (b: Booking) => b.title || b.eventTitle || b.clientName || "Untitled booking";

export function BookingPicker({
  open,
  onOpenChange,
  currentBookingId,
  onPick,
}: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  currentBookingId: string | undefined;
  onPick: (booking: BookingChoice) => void;
}) {
  const [query, setQuery] = useState("");
  const { data, loading, error, reload } = useServiceData(open ? cacheKeys.bookingsOwn : null, () => listBookings({ limit: 100, owned_only: true }));
  const shown = useMemo(() => {
    const q = query.trim().toLowerCase();
    return (data ?? []).filter(
      (b) => b.id !== currentBookingId && (!q || `${bookingName(b)} ${b.clientName ?? ""} ${b.bookingCode ?? ""}`.toLowerCase().includes(q)),
    );
  }, [data, query, currentBookingId]);
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Choose a booking">
      <TextField label="Search bookings" value={query} onChange={setQuery} autoFocus />
      {loading && <LoadingState />}
      {error && !data && <ErrorState error={error} onRetry={reload} />}
      {data && shown.length === 0 && <EmptyState title="No bookings to choose" />}
      <ul className="booking-picker">
        {shown.map((b) => (
          <li key={b.id}>
            <button type="button" className="booking-picker-item" onClick={() => onPick({ id: b.id, name: bookingName(b) })}>
              <strong>{bookingName(b)}</strong>
              <span className="muted small">{[b.clientName, b.eventDate?.slice(0, 10)].filter(Boolean).join(" · ")}</span>
            </button>
          </li>
        ))}
      </ul>
    </Dialog>
  );
}
