// The order and filter of the grid: picked files first, then by name or capture time.
import type { GalleryFile } from "../../service/endpoints/galleries";
import { isVideo } from "../../service/galleryImages";

export type GridOrder = "name" | "captured";
export type MediaFilter = "all" | "photos" | "videos";

export const GRID_ORDERS: { value: GridOrder; label: string }[] = [
  { value: "name", label: "Name (A–Z)" },
  { value: "captured", label: "Capture time" },
];

export const MEDIA_FILTERS: { value: MediaFilter; label: string }[] = [
  { value: "all", label: "All media" },
  { value: "photos", label: "Photos" },
  { value: "videos", label: "Videos" },
];

const natural = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function captureTime(f: GalleryFile): number {
  const t = f.captured_at ? Date.parse(f.captured_at) : NaN;
  return Number.isNaN(t) ? Infinity : t;
}

/** A sorted copy; the sort is stable, so ties keep the service's order. */
export function orderFiles(files: readonly GalleryFile[], order: GridOrder, picked: (f: GalleryFile) => boolean): GalleryFile[] {
  const keyed = files.map((f) => ({ f, picked: picked(f) ? 0 : 1, time: order === "captured" ? captureTime(f) : 0 }));
  keyed.sort((a, b) => {
    if (a.picked !== b.picked) return a.picked - b.picked;
    if (order === "name") return natural.compare(a.f.file_name, b.f.file_name);
    if (a.time === b.time) return 0;
    return a.time < b.time ? -1 : 1;
  });
  return keyed.map((k) => k.f);
}

export function filterMedia(files: readonly GalleryFile[], filter: MediaFilter): readonly GalleryFile[] {
  if (filter === "all") return files;
  const videos = filter === "videos";
  return files.filter((f) => isVideo(f) === videos);
}

export function readGridOrder(stored: string | null): GridOrder {
  return stored === "captured" ? "captured" : "name";
}
