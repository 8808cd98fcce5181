// Rectangles as fractions of a page, a two-page spread or the cover board.

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const WHOLE: Readonly<Rect> = { x: 0, y: 0, w: 1, h: 1 };

/** Smallest width and height of a frame; a crop window may be smaller. */
export const MIN_FRAME = 0.08;
export const MIN_CROP = 0.05;

export function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

/** Keeps a rectangle of at least `min` on each side inside 0 … 1. */
export function clampRect(r: Rect, min: number): Rect {
  const w = clamp(r.w, min, 1);
  const h = clamp(r.h, min, 1);
  return { x: clamp(r.x, 0, 1 - w), y: clamp(r.y, 0, 1 - h), w, h };
}

export const clampFrameRect = (r: Rect): Rect => clampRect(r, MIN_FRAME);
export const clampCropRect = (r: Rect): Rect => clampRect(r, MIN_CROP);
