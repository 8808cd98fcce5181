// Shapes the galleries area shares: the list, the new-gallery flow and the opened gallery.
export type { Gallery, GalleryFile, GalleryGroup, GalleryListEntry } from "../service/endpoints/galleries";

export type GalleryStatus = "new" | "pending" | "ready" | "edited" | "delivered";

/** The statuses in their order, with the labels the interface shows. */
export const GALLERY_STATUSES: readonly { id: GalleryStatus; label: string }[] = [
  { id: "new", label: "New" },
  { id: "pending", label: "Pending" },
  { id: "ready", label: "Ready for edit" },
  { id: "edited", label: "Edited" },
  { id: "delivered", label: "Delivered" },
];

export function isGalleryStatus(v: unknown): v is GalleryStatus {
  return GALLERY_STATUSES.some((s) => s.id === v);
}

/** The label of a status; an unknown one reads as it was sent. */
export function statusLabel(status: string | undefined): string {
  return GALLERY_STATUSES.find((s) => s.id === status)?.label ?? status ?? "";
}

/** What the Galleries section hands the opened gallery. */
export interface GalleryScreenProps {
  galleryId: string;
  view?: string;
  /** A file a notification names. */
  highlightFile?: string;
}

/** A gallery created in this window, shown from what the flow knew until the service lists it. */
export interface CreatedGallery {
  id: string;
  name: string;
  bookingId: string;
  bookingName?: string;
  bookingCode?: string;
  clientName?: string;
  /** "own" or the membership id the gallery was created in. */
  workspace: string;
  /** ISO time of creation; orders it among the booking's galleries. */
  createdAt: string;
}
