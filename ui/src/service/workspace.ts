// The membership whose data the lists read while another studio's workspace is active.

let activeMembershipId: string | null = null;

export function setActiveMembership(id: string | null): void {
  activeMembershipId = id;
}

export function activeMembership(): string | null {
  return activeMembershipId;
}
