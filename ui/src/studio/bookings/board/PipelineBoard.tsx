// The pipeline: Upcoming, In progress and Delivered side by side, the Cancelled tab, and search.
import { useState } from "react";
import { Confirm } from "../../../components/Dialog";
import type { MenuItem } from "../../../components/Menu";
import { EmptyState, ErrorState, LoadingState } from "../../../components/states";
import { cacheKeys, invalidateBooking } from "../../../service/cache";
import { cancelBooking, listBookings, type Booking, type BookingGroup } from "../../../service/endpoints/bookings";
import { useMutation } from "../../../service/data/useMutation";
import { useServiceData } from "../../../service/data/useServiceData";
import { useDebounced } from "../../../lib/useDebounced";
import { useMoney } from "../../../shell/useMoney";
import { useToast } from "../../../lib/toast";
import { localToday } from "../../../lib/calendarDates";
import { cancelNotice } from "../logic/cancelNotice";
import { bookingMoney } from "../logic/bookingMoney";
import { displayTitle } from "../../../service/bookingNames";
import { BookingCard } from "./BookingCard";
import { GROUP_HINTS, GROUP_LABELS, PIPELINE, moveLabel, moveTargets, restoreLabel, restoreText, type PipelineGroup } from "./groups";
import { useBoardMove } from "./useBoardMove";

const SEARCH_DEBOUNCE_MS = 300;

type Pending = { kind: "cancel"; booking: Booking; from: PipelineGroup } | { kind: "restore"; booking: Booking; to: PipelineGroup };

function useGroup(group: BookingGroup) {
  return useServiceData(cacheKeys.bookingsGroup(group), () => listBookings({ group, limit: 100, owned_only: true }));
}

export function PipelineBoard({ onOpen }: { onOpen: (id: string) => void }) {
  const [view, setView] = useState<"pipeline" | "cancelled">("pipeline");
  const [query, setQuery] = useState("");
  const q = useDebounced(query.trim(), SEARCH_DEBOUNCE_MS);
  const search = useServiceData(q ? cacheKeys.bookingsSearch(q) : null, () => listBookings({ q, limit: 100 }));
  const { move, flagged } = useBoardMove();
  const [pending, setPending] = useState<Pending>();
  const mutate = useMutation();
  const toast = useToast();
  const { format } = useMoney();

  const actionsFor = (b: Booking, group: BookingGroup): MenuItem[] => {
    if (group === "cancelled")
      return moveTargets("cancelled").map((to) => ({ label: restoreLabel(to), onSelect: () => setPending({ kind: "restore", booking: b, to }) }));
    return [
      ...moveTargets(group).map((to) => ({ label: moveLabel(group, to), onSelect: () => void move(b, group, to) })),
      { label: "Cancel booking", danger: true, onSelect: () => setPending({ kind: "cancel", booking: b, from: group }) },
    ];
  };

  const cancelMessage = (b: Booking): string => {
    const money = bookingMoney(b, localToday());
    const paid = money instanceof Error ? 0 : money.breakdown.paid;
    const balance = money instanceof Error ? 0 : money.breakdown.balance;
    return cancelNotice(paid, balance, format).join(" ");
  };

  const confirm = async () => {
    if (!pending) return;
    const b = pending.booking;
    if (pending.kind === "restore") {
      await move(b, "cancelled", pending.to, "Could not restore booking");
      return;
    }
    const key = cacheKeys.bookingsGroup(pending.from);
    const result = await mutate<Booking[], Booking>({
      key,
      optimistic: (list) => (list ?? []).filter((x) => x.id !== b.id),
      send: () => cancelBooking(b.id),
      invalidate: () => invalidateBooking(b.id),
      failure: "Could not cancel booking",
    });
    if (result.ok) toast("Booking cancelled — see it under the Cancelled tab", "success");
  };

  return (
    <div className="booking-board" data-testid="pipeline">
      <div className="toolbar">
        <div role="tablist" aria-label="Bookings view">
          <button type="button" role="tab" aria-selected={view === "pipeline"} className="tab" onClick={() => setView("pipeline")}>
            Pipeline
          </button>
          <button type="button" role="tab" aria-selected={view === "cancelled"} className="tab" onClick={() => setView("cancelled")}>
            Cancelled
          </button>
        </div>
        <input type="search" aria-label="Search bookings" placeholder="Search bookings" value={query} onChange={(e) => setQuery(e.target.value)} />
      </div>
      {q ? (
        <SearchResults data={search.data} loading={search.loading} error={search.error} onRetry={search.reload} onOpen={onOpen} />
      ) : view === "cancelled" ? (
        <GroupColumn group="cancelled" failure="Could not load cancelled bookings" actionsFor={actionsFor} flagged={flagged} onOpen={onOpen} />
      ) : (
        <div className="board-columns">
          {PIPELINE.map((g) => (
            <GroupColumn key={g} group={g} failure="Could not load pipeline" actionsFor={actionsFor} flagged={flagged} onOpen={onOpen} />
          ))}
        </div>
      )}
      <Confirm
        open={pending?.kind === "cancel"}
        onOpenChange={(o) => !o && setPending(undefined)}
        title="Cancel this booking?"
        danger
        message={pending?.kind === "cancel" ? cancelMessage(pending.booking) : ""}
        confirmLabel="Cancel booking"
        cancelLabel="Keep booking"
        onConfirm={confirm}
      />
      <Confirm
        open={pending?.kind === "restore"}
        onOpenChange={(o) => !o && setPending(undefined)}
        title="Restore this booking?"
        message={pending?.kind === "restore" ? restoreText(pending.to) : ""}
        confirmLabel="Restore"
        cancelLabel="Keep cancelled"
        onConfirm={confirm}
      />
    </div>
  );
}

function GroupColumn({
  group,
  failure,
  actionsFor,
  flagged,
  onOpen,
}: {
  group: BookingGroup;
  failure: string;
  actionsFor: (b: Booking, group: BookingGroup) => MenuItem[];
  flagged: string | undefined;
  onOpen: (id: string) => void;
}) {
  const { data, loading, error, reload } = useGroup(group);
  return (
    <section className="board-column" aria-label={GROUP_LABELS[group]} data-testid={`group-${group}`}>
      <h3>{GROUP_LABELS[group]}</h3>
      {GROUP_HINTS[group] && <p className="muted small">{GROUP_HINTS[group]}</p>}
      {loading ? (
        <LoadingState />
      ) : error && !data ? (
        <ErrorState error={failure} onRetry={reload} />
      ) : (data ?? []).length === 0 ? (
        <EmptyState title="No bookings" />
      ) : (
        <ul className="card-list">
          {(data ?? []).map((b) => (
            <BookingCard key={b.id} booking={b} group={group} actions={actionsFor(b, group)} flagged={flagged === b.id} onOpen={onOpen} />
          ))}
        </ul>
      )}
    </section>
  );
}

function SearchResults({
  data,
  loading,
  error,
  onRetry,
  onOpen,
}: {
  data: Booking[] | undefined;
  loading: boolean;
  error: Error | null;
  onRetry: () => void;
  onOpen: (id: string) => void;
}) {
  if (loading) return <LoadingState />;
  if (error && !data) return <ErrorState error="Could not load bookings" onRetry={onRetry} />;
  if (!data || data.length === 0) return <EmptyState title="No bookings match" />;
  return (
    <ul className="card-list" aria-label="Search results">
      {data.map((b) => (
        <li key={b.id}>
          <button type="button" className="link" onClick={() => onOpen(b.id)}>
            {displayTitle(b)}
          </button>
        </li>
      ))}
    </ul>
  );
}
