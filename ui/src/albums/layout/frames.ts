// Frames on a spread built from templates: a ranker variant applied, a page re-slotted into
// another template (or gap), and the best single page for a set of photos.
import { fitFor, pageTemplate, PANORAMA, roleForSlot, SINGLE_FULL_BLEED, type Side } from "./catalogue";
import { autoCrop, defaultCrop, type Crop } from "./crop";
import type { Gap } from "./gap";
import type { PhotoLookup } from "./photoTraits";
import type { SpreadVariant } from "./ranker";
import type { Rect } from "./rect";
import { slotToSpread } from "./spreadRects";
import { bestTemplates, costContext } from "./templateCost";
import { rankingFor, type StyleProfile } from "./weights";

export type FrameRole = "hero" | "standard" | "background";

export interface LayoutFrame {
  id: string;
  photoId: string | null;
  role: FrameRole;
  slot: string;
  pageSide: Side | "cover";
  /** Spread coordinates. */
  bounds: Rect;
  crop: Crop;
}

export interface SpreadLayout {
  layout: "custom";
  leftLayout: string;
  rightLayout: string;
  frames: LayoutFrame[];
}

/** Most photos a single page takes (the largest template capacity). */
export const MAX_SINGLE_PAGE_PHOTOS = 10;

export function newFrameId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(4));
  return `frame-${Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("")}`;
}

function placedCrop(templateId: string, bounds: Rect, photoId: string | null, photos: PhotoLookup): Crop {
  const crop = defaultCrop(fitFor(templateId));
  return photoId ? autoCrop(crop, bounds, photos.get(photoId)) : crop;
}

/** Fresh frames for one page: the template's slots in order, filled with the photos in order. */
export function pageFrames(templateId: string, photoIds: readonly string[], side: Side, photos: PhotoLookup, gap?: Gap): LayoutFrame[] {
  const slots = pageTemplate(templateId)?.slots ?? ["main"];
  return slots.map((slot, i) => {
    const photoId = photoIds[i] ?? null;
    const bounds = slotToSpread(templateId, slot, side, gap);
    return { id: newFrameId(), photoId, role: roleForSlot(slot), slot, pageSide: side, bounds, crop: placedCrop(templateId, bounds, photoId, photos) };
  });
}

/**
 * A spread laid out as a variant. A panorama is one frame across both pages: the record holds
 * its photo on each page, but the spread shows (and prints) it once.
 */
export function variantLayout(variant: SpreadVariant, photos: PhotoLookup, gap?: Gap): SpreadLayout {
  const { leftLayout, rightLayout } = variant;
  const panorama = leftLayout === PANORAMA && rightLayout === PANORAMA;
  const frames = panorama
    ? pageFrames(PANORAMA, variant.leftPhotoIds, "left", photos, gap)
    : [...pageFrames(leftLayout, variant.leftPhotoIds, "left", photos, gap), ...pageFrames(rightLayout, variant.rightPhotoIds, "right", photos, gap)];
  return { layout: "custom", leftLayout, rightLayout, frames };
}

/**
 * One page's frames fitted to a template (after a change of template, gap or spine). Photo
 * frames keep their slot where the template has it, the rest fill the free slots in order;
 * empty slots get new empty frames. Photo frames beyond the template's capacity drop out.
 */
export function reslotPage(frames: readonly LayoutFrame[], side: Side, templateId: string, photos: PhotoLookup, gap?: Gap): LayoutFrame[] {
  const slots = pageTemplate(templateId)?.slots ?? ["main"];
  const waiting = frames.filter((f) => f.photoId !== null);
  const bySlot = new Map<string, LayoutFrame>();
  for (const slot of slots) {
    const i = waiting.findIndex((f) => f.slot === slot);
    const [frame] = i >= 0 ? waiting.splice(i, 1) : [];
    if (frame) bySlot.set(slot, frame);
  }
  return slots.map((slot) => {
    const bounds = slotToSpread(templateId, slot, side, gap);
    const kept = bySlot.get(slot);
    if (kept) {
      const photo = kept.photoId === null ? undefined : photos.get(kept.photoId);
      const crop = kept.crop.cropManuallyAdjusted ? kept.crop : autoCrop(kept.crop, bounds, photo);
      return { ...kept, pageSide: side, bounds, crop };
    }
    const moved = waiting.shift();
    if (moved) return { ...moved, slot, pageSide: side, role: roleForSlot(slot), bounds, crop: placedCrop(templateId, bounds, moved.photoId, photos) };
    return { id: newFrameId(), photoId: null, role: roleForSlot(slot), slot, pageSide: side, bounds, crop: placedCrop(templateId, bounds, null, photos) };
  });
}

/**
 * The best single-page template for up to ten photos; when no template holds them all, the
 * last photos are left out one by one.
 */
export function bestSinglePage(
  photoIds: readonly string[],
  photos: PhotoLookup,
  pageAspect: number,
  gap?: Gap,
  style?: StyleProfile,
): { template: string; photoIds: string[] } {
  const ctx = costContext(photos, pageAspect, gap, rankingFor(style));
  for (let n = Math.min(photoIds.length, MAX_SINGLE_PAGE_PHOTOS); n > 0; n--) {
    const [best] = bestTemplates(photoIds.slice(0, n), ctx, 1);
    if (best) return { template: best.template, photoIds: best.photoIds };
  }
  return { template: SINGLE_FULL_BLEED, photoIds: photoIds.slice(0, 1) };
}
