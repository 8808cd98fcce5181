// Runs one share action of a booking: its message on success, the service's message (or the
// action's fallback) on failure; the booking reloads either way, as sharing stamps it.
import { useCallback } from "react";
import { invalidateBooking } from "../../../service/cache";
import { serviceMessage } from "../../../service/errors";
import { useToast } from "../../../lib/toast";

/** `work` answers the success message, or nothing when the user cancelled. */
export type ShareAction = (work: () => Promise<string | undefined>, failure: string) => Promise<void>;

export function useShareAction(bookingId: string): ShareAction {
  const toast = useToast();
  return useCallback(
    async (work, failure) => {
      try {
        const done = await work();
        if (done) toast(done, "success");
        invalidateBooking(bookingId);
      } catch (e) {
        toast(serviceMessage(e) ?? (e instanceof Error && e.message ? e.message : failure), "error");
      }
    },
    [bookingId, toast],
  );
}
