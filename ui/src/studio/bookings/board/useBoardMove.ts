// Moving a booking between groups: the card moves at once, the service decides its status, and a
// refusal puts the board back and flags the card.
import { useCallback, useState } from "react";
import { cacheKeys, dataCache, invalidateBooking } from "../../../service/cache";
import { moveBookingToGroup, type Booking, type BookingGroup } from "../../../service/endpoints/bookings";
import { serviceMessage } from "../../../service/errors";
import { useToast } from "../../../lib/toast";
import { GROUP_LABELS, REPRESENTATIVE_STATUS, type PipelineGroup } from "./groups";

export const FLAG_MS = 2_000;

export function useBoardMove(): { move: (b: Booking, from: BookingGroup, to: PipelineGroup, failure?: string) => Promise<void>; flagged: string | undefined } {
  const toast = useToast();
  const [flagged, setFlagged] = useState<string>();
  const move = useCallback(
    async (b: Booking, from: BookingGroup, to: PipelineGroup, failure = "Could not move booking") => {
      const fromKey = cacheKeys.bookingsGroup(from);
      const toKey = cacheKeys.bookingsGroup(to);
      const before = { from: dataCache.peek<Booking[]>(fromKey), to: dataCache.peek<Booking[]>(toKey) };
      const moved = { ...b, status: REPRESENTATIVE_STATUS[to] };
      dataCache.set(
        fromKey,
        (before.from ?? []).filter((x) => x.id !== b.id),
      );
      dataCache.set(toKey, [moved, ...(before.to ?? []).filter((x) => x.id !== b.id)]);
      try {
        const { status } = await moveBookingToGroup(b.id, to);
        dataCache.set(
          toKey,
          (dataCache.peek<Booking[]>(toKey) ?? []).map((x) => (x.id === b.id ? { ...x, status } : x)),
        );
        toast(`Moved to ${GROUP_LABELS[to]}`, "success");
        invalidateBooking(b.id);
      } catch (e) {
        for (const [key, data] of [
          [fromKey, before.from],
          [toKey, before.to],
        ] as const) {
          if (data) dataCache.set(key, data);
          else dataCache.invalidate(key);
        }
        toast(serviceMessage(e) ?? failure, "error");
        setFlagged(b.id);
        setTimeout(() => setFlagged((f) => (f === b.id ? undefined : f)), FLAG_MS);
      }
    },
    [toast],
  );
  return { move, flagged };
}
