// The client's link to a gallery on the gallery site.
import { settings } from "../service/settings";

export function galleryLinkFor(bookingCode: string, galleryId?: string): string {
  const base = `${settings().gallerySiteUrl}/b/${encodeURIComponent(bookingCode)}`;
  return galleryId ? `${base}/events/${encodeURIComponent(galleryId)}` : base;
}
