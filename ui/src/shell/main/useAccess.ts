// Which sections the active workspace shows; loads the shared bookings only when the
// profile leaves the Bookings rule to them.
import { useMemo } from "react";
import { cacheKeys } from "../../service/cache";
import { useFirstPaintDone } from "../../lib/firstPaint";
import { useServiceData } from "../../service/data/useServiceData";
import { listSharedBookings } from "../../service/endpoints/bookings";
import { useAuth } from "../auth/AuthProvider";
import { allowedSections } from "../sections";
import type { SectionId } from "../navigation/routes";
import { OWN, useWorkspace } from "../workspace/WorkspaceProvider";

export function useAccess(): { own: boolean; allowed: ReadonlySet<SectionId> } {
  const { user } = useAuth();
  const ws = useWorkspace();
  const own = ws.active === OWN;
  // The Bookings entry may wait for the first paint; the shared list only adds it.
  const needShared = useFirstPaintDone() && own && user?.show_shared_tab === undefined;
  const shared = useServiceData(needShared ? cacheKeys.bookingsShared : null, () => listSharedBookings());
  const sharedCount = shared.data?.length;
  const allowed = useMemo(
    () => allowedSections({ profile: user, membership: ws.activeMembership, sharedBookingsCount: sharedCount }),
    [user, ws.activeMembership, sharedCount],
  );
  return { own, allowed };
}
