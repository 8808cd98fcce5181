// The `state` of the sign-in this window started, kept only in memory for this run: a sign-in
// link counts only when it hands it back, so a link from anywhere else (a web page, a mail,
// a sign-in somebody else started) cannot switch the account.
import { base64Of } from "../../lib/base64";

let pending: string | null = null;

function randomState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(24));
  return base64Of(bytes).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** A fresh state for a sign-in about to start; it replaces any earlier one. */
export function beginSignIn(): string {
  pending = randomState();
  return pending;
}

/** True for the state of the pending sign-in, which is then spent. */
export function takeSignInState(state: string | null): boolean {
  if (pending === null || state !== pending) return false;
  pending = null;
  return true;
}
