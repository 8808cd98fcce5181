// How many photos an album can take, and the texts that refuse a selection that does not fit.
import type { PickerPhoto } from "../../service/endpoints/albums";

/** The most photos one generation lays out, unless the service reports its own maximum. */
export const MAX_GENERATION_PHOTOS = 200;

/** Photos that fit `pages` pages: twenty per spread after the first page, at least one spread. */
export const photosForPages = (pages: number): number => 1 + Math.max(1, Math.floor(Math.max(pages - 1, 1) / 2)) * 20;

/** The fewest pages (2 to 200) that hold `photos` photos; 200 when none does. */
export function pagesForPhotos(photos: number): number {
  for (let p = 2; p <= 200; p++) if (photosForPages(p) >= photos) return p;
  return 200;
}

export interface SelectionCheck {
  selected: number;
  pages: number;
  /** The setup's target number of photos, when it names one. */
  photoCount?: number;
  max?: number;
}

/** Why generation cannot start with this selection, or null when it can. */
export function selectionRefusal({ selected, pages, photoCount, max = MAX_GENERATION_PHOTOS }: SelectionCheck): string | null {
  if (photoCount !== undefined && selected > photoCount) {
    return `This album holds ${photoCount} photos — you selected ${selected}. Deselect some photos and try again.`;
  }
  if (selected > max) return `Album generation supports up to ${max} photos — you selected ${selected}. Deselect some photos and try again.`;
  if (photoCount !== undefined && photoCount > photosForPages(pages)) {
    return `${photoCount} photos don't fit in ${pages} pages. Use at least ${pagesForPhotos(photoCount)} pages.`;
  }
  return null;
}

const CULL_LABELS: Record<string, string> = {
  blurry: "Blurry",
  bad_exposure: "Exposure",
  eyes_closed: "Eyes closed",
  awkward_expression: "Awkward",
  recommended_cull: "Not recommended",
  no_subject_low_emotion: "No subject",
  very_low_emotion: "Low emotion",
  large_crowd_low_emotion: "Crowd",
  empty_venue: "Empty venue",
  low_quality: "Low quality",
  unknown: "Hidden",
};

export const cullLabel = (reason: string | undefined): string => (reason ? (CULL_LABELS[reason] ?? reason.replace(/_/g, " ")) : "Hidden");

const plural = (n: number) => (n === 1 ? "" : "s");

/** "{hidden} hidden · top: {reason} ({count}) · {n} similar groups", or null when nothing is hidden. */
export function hiddenSummary(photos: readonly PickerPhoto[]): string | null {
  const hidden = photos.filter((p) => p.album_worthy === false);
  if (hidden.length === 0) return null;
  const counts = new Map<string, number>();
  for (const p of hidden) {
    const label = cullLabel(p.cull_reason);
    counts.set(label, (counts.get(label) ?? 0) + 1);
  }
  let top: [string, number] | undefined;
  for (const entry of counts) if (!top || entry[1] > top[1]) top = entry;
  const clusters = new Set(photos.map((p) => p.duplicate_cluster_id).filter(Boolean)).size;
  let text = `${hidden.length} hidden`;
  if (top) text += ` · top: ${top[0]} (${top[1]})`;
  if (clusters > 0) text += ` · ${clusters} similar group${plural(clusters)}`;
  return text;
}
