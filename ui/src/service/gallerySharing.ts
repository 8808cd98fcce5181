// Links to the client gallery site and the message that carries one to the client.
import { settings } from "./settings";

/** Hosts of the product's earlier public site; links on them now live on the gallery site. */
export const OLDER_SITE_HOSTS: readonly string[] = ["pelgo.app", "www.pelgo.app", "share.pelgo.app"];

export function galleryLink(bookingCode: string, galleryId?: string, opts: { extra?: boolean } = {}): string {
  const booking = `${settings().gallerySiteUrl}/b/${encodeURIComponent(bookingCode)}`;
  const gallery = galleryId ? `${booking}/events/${encodeURIComponent(galleryId)}` : booking;
  return opts.extra ? `${gallery}?mode=extra` : gallery;
}

function decoded(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

/**
 * A link as the service gave it, pointed at the gallery site: "/share/gallery/{code}/{id}"
 * becomes the gallery link, an address on the older site host moves to the gallery site, and
 * anything else stays as it is. Query and fragment are kept.
 */
export function normaliseShareLink(link: string): string {
  let url: URL;
  const relative = link.startsWith("/");
  try {
    url = new URL(link, relative ? "http://relative.invalid" : undefined);
  } catch {
    return link;
  }
  const segments = url.pathname.replace(/\/$/, "").split("/").slice(1);
  if (segments.length === 4 && segments[0] === "share" && segments[1] === "gallery") {
    const code = decoded(segments[2] ?? "");
    const id = decoded(segments[3] ?? "");
    if (code && id) return `${galleryLink(code, id)}${url.search}${url.hash}`;
  }
  if (!relative && OLDER_SITE_HOSTS.includes(url.hostname.toLowerCase())) {
    return `${settings().gallerySiteUrl}${url.pathname}${url.search}${url.hash}`;
  }
  return link;
}

export type SharePurpose = "download" | "review";

/** Finals, and galleries that are edited or delivered, are downloaded; proofs are reviewed. */
export function sharePurpose(status: string | undefined, finals: boolean): SharePurpose {
  return finals || status === "edited" || status === "delivered" ? "download" : "review";
}

export interface ShareMessageInput {
  clientName?: string | null;
  purpose: SharePurpose;
  link: string;
  /** Present when the booking requires a download PIN and the PIN is known. */
  pin?: string | null;
  /** Line ends of the platform: carriage return and line feed on Windows. */
  windows?: boolean;
}

export function shareMessage({ clientName, purpose, link, pin, windows = false }: ShareMessageInput): string {
  const first = clientName?.trim().split(/\s+/)[0] || "there";
  const lines = [`Hello ${first},`, "", `Here is your link to ${purpose} your pictures.`, "", link];
  if (pin) lines.push("", `You can use pin ${pin} to download.`);
  return lines.join(windows ? "\r\n" : "\n");
}

export const onWindows = (): boolean => typeof navigator !== "undefined" && /^win/i.test(navigator.platform ?? "");
