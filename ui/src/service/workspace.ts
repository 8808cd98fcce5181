// The membership whose data the lists read while another studio's workspace is active.
let activeMembershipId: string | null = null;

export function setActiveMembership(id: string | null): void {
  activeMembershipId = id;
}

export function activeMembership(): string | null {
  return activeMembershipId;
}

/** "/bookings" in the own studio, the membership's bookings otherwise. */
export function bookingsListPath(): string {
  return activeMembershipId ? `/team-members/memberships/${activeMembershipId}/bookings` : "/bookings";
}
