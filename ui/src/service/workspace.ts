// The membership whose data the lists read while another studio's workspace is active.
import { membershipPath } from "./endpoints/request";

let activeMembershipId: string | null = null;

export function setActiveMembership(id: string | null): void {
  activeMembershipId = id;
}

export function activeMembership(): string | null {
  return activeMembershipId;
}

/** "/bookings" in the own studio, the membership's bookings otherwise. */
export function bookingsListPath(): string {
  return activeMembershipId ? membershipPath(activeMembershipId, "bookings") : "/bookings";
}
