// Links of the `pelgo` scheme that the service's sign-in pages and invitations open.

export type DeepLink =
  | { kind: "tokens"; token: string; refreshToken: string }
  | { kind: "code"; code: string }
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
  if (token !== null && refresh !== null) return { kind: "tokens", token, refreshToken: refresh };
  const code = q.get("code");
  if (code !== null) return { kind: "code", code };
  const isInvite = url.hostname === "invite" || url.pathname.replace(/\//g, "") === "invite";
  if (isInvite && token !== null) return { kind: "invite", token };
  return null;
}
