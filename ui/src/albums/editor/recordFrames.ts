// The frames of an album record: where each slot of a page or cover template sits, which photo
// it holds and which part of that photo shows. Spread frames are in spread coordinates
// (0 … 1 across both pages); cover frames are on the one-page cover board.
import { coverTemplate, PANORAMA, pageTemplate, slotsOf, type Side } from "../layout/catalogue";
import type { Gap } from "../layout/gap";
import type { Rect } from "../layout/rect";
import { documentGap } from "../layout/spacing";
import { slotToSpread } from "../layout/spreadRects";
import { coverSlotRect, pageOrigin } from "../layout/templateRects";
import type { AlbumCover, AlbumRecord, AlbumSlot, AlbumSpread } from "../../service/endpoints/albums";

export interface RecordFrame {
  side: Side | "cover";
  slot: string;
  photoId: string | undefined;
  rect: Rect;
  /** The visible part of the photo, when the record says. */
  crop: Rect | undefined;
}

export const DEFAULT_PAGE = { width_in: 12, height_in: 12 };

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** A recorded rectangle, when it is one. */
function rectOf(r: Record<string, number> | undefined): Rect | undefined {
  if (!r) return undefined;
  const { x, y, w, h } = r;
  return finite(x) && finite(y) && finite(w) && finite(h) && w > 0 && h > 0 ? { x, y, w, h } : undefined;
}

/** The spacing the record was laid out with, as the layout code's gap. */
export function recordGap(album: AlbumRecord): Gap {
  return documentGap({ spacing: album.spacing, spacingIn: album.spacing_in, spineGapIn: album.spine_gap_in }, album.album_size ?? DEFAULT_PAGE);
}

/** Template slots in order, then any slot the record names that the template lacks. */
function slotNames(templateId: string, recorded: readonly AlbumSlot[]): string[] {
  const t = pageTemplate(templateId);
  const names = t ? [...t.slots] : [];
  for (const s of recorded) if (!names.includes(s.slot)) names.push(s.slot);
  return names;
}

function pageFrames(spread: AlbumSpread, side: Side, gap: Gap): RecordFrame[] {
  const page = spread[side];
  return slotNames(page.layout, page.slots).map((slot) => {
    const saved = page.slots.find((s) => s.slot === slot);
    const bounds = rectOf(saved?.bounds);
    const rect = bounds
      ? page.layout === PANORAMA
        ? bounds
        : { x: pageOrigin(side) + bounds.x * 0.5, y: bounds.y, w: bounds.w * 0.5, h: bounds.h }
      : slotToSpread(page.layout, slot, side, gap);
    return { side, slot, photoId: saved?.photo_id || undefined, rect, crop: rectOf(saved?.crop) };
  });
}

/** A panorama is recorded on both pages but is one frame, drawn from the left page. */
export const isPanorama = (spread: AlbumSpread): boolean => spread.left.layout === PANORAMA && spread.right.layout === PANORAMA;

export function spreadFrames(spread: AlbumSpread, gap: Gap): RecordFrame[] {
  return isPanorama(spread) ? pageFrames(spread, "left", gap).slice(0, 1) : [...pageFrames(spread, "left", gap), ...pageFrames(spread, "right", gap)];
}

/** The one frame of a cover; the front cover falls back to the record's older `cover_photo_id`. */
export function coverFrame(cover: AlbumCover | undefined, fallbackPhotoId?: string): RecordFrame {
  const layout = cover?.layout ?? "cover_full_bleed";
  const slot = slotsOf(coverTemplate(layout)?.layout ?? { slot: "main" })[0] ?? "main";
  return { side: "cover", slot, photoId: cover?.photo_id || fallbackPhotoId || undefined, rect: coverSlotRect(layout, slot), crop: rectOf(cover?.crop) };
}

/** The photo ids a spread places, in frame order. */
export const spreadPhotoIds = (frames: readonly RecordFrame[]): string[] => frames.flatMap((f) => (f.photoId ? [f.photoId] : []));
