// A team invitation that arrived as a link waits in local storage until it is accepted.
import { acceptInviteByToken } from "./endpoints/team";
import { localGet, localRemove, localSet } from "./store";

export const PENDING_INVITE_KEY = "pelgo_pending_invite_token";

export function rememberInvite(token: string): void {
  localSet(PENDING_INVITE_KEY, token);
}

export async function acceptPendingInvite(): Promise<void> {
  const token = localGet(PENDING_INVITE_KEY);
  if (!token) return;
  try {
    await acceptInviteByToken(token);
    localRemove(PENDING_INVITE_KEY);
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    // Gone for good: forget it. Anything else (offline, signed out) is retried later.
    if (/not found|404|already/i.test(message)) localRemove(PENDING_INVITE_KEY);
  }
}
