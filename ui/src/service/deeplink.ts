// Links of the `pelgo` scheme that the service's sign-in pages and invitations open.

/** `state`: the value the sign-in that led to the link started with, when it carries one. */
export type DeepLink =
  | { kind: "tokens"; token: string; refreshToken: string; state: string | null }
  | { kind: "code"; code: string; state: string | null }
  | { kind: "invite"; token: string };

export function parseDeepLink(address: string): DeepLink | null {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return null;
  }
  const q = url.searchParams;
  const token = q.get("token");
  const refresh = q.get("refresh_token");
  const state = q.get("state");
  if (token !== null && refresh !== null) return { kind: "tokens", token, refreshToken: refresh, state };
  const code = q.get("code");
  if (code !== null) return { kind: "code", code, state };
  const isInvite = url.hostname === "invite" || url.pathname.replace(/\//g, "") === "invite";
  if (isInvite && token !== null) return { kind: "invite", token };
  return null;
}
