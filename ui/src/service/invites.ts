// A team invitation that arrived as a link waits in local storage until it is accepted.
import { acceptInviteByToken } from "./endpoints/team";
import { localKeys } from "./keys";
import { localGet, localRemove, localSet } from "./store";

/** The key's name in local storage, for tests that look into it. */
export const PENDING_INVITE_KEY = localKeys.pendingInviteToken.name;

export function rememberInvite(token: string): void {
  localSet(localKeys.pendingInviteToken, token);
}

export async function acceptPendingInvite(): Promise<void> {
  const token = localGet(localKeys.pendingInviteToken);
  if (!token) return;
  try {
    await acceptInviteByToken(token);
    localRemove(localKeys.pendingInviteToken);
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    // Gone for good: forget it. Anything else (offline, signed out) is retried later.
    if (/not found|404|already/i.test(message)) localRemove(localKeys.pendingInviteToken);
  }
}
