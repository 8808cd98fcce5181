// How much of a photo's faces a frame cuts off, and whether a face lands on the fold of a
// panorama. A photo fills its frame, so a frame of another shape shows only a window of it.
import type { FaceBox } from "../../service/endpoints/albums";
import { faceBoxes, photoAspect, type LayoutPhoto } from "./photoTraits";
import { clamp } from "./rect";

interface Window {
  w: number;
  h: number;
}

/** The part of a photo of aspect p that a frame of aspect a shows when the photo fills it. */
export const visibleWindow = (p: number, a: number): Window => (p > a ? { w: a / p, h: 1 } : { w: 1, h: p / a });

/** The box around all of a photo's faces (else its primary face), if it has any. */
export function faceUnion(photo: LayoutPhoto | undefined): FaceBox | undefined {
  return union(faceBoxes(photo));
}

function union(boxes: readonly FaceBox[]): FaceBox | undefined {
  if (boxes.length === 0) return undefined;
  const x0 = Math.min(...boxes.map((b) => b.x));
  const y0 = Math.min(...boxes.map((b) => b.y));
  const x1 = Math.max(...boxes.map((b) => b.x + b.w));
  const y1 = Math.max(...boxes.map((b) => b.y + b.h));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

const excess = (box: number, window: number) => (box > 0 ? Math.max(0, box - window) / box : 0);

/** Share of a face box that a frame of aspect a cannot show of a photo of aspect p, both axes summed. */
export function boxOverflow(box: FaceBox | undefined, p: number, slotAspect: number): number {
  if (!box) return 0;
  const win = visibleWindow(p, slotAspect);
  return excess(box.w, win.w) + excess(box.h, win.h);
}

/** Share of the faces' union box that cannot fit a frame of aspect a, summed over both axes. */
export const faceOverflow = (photo: LayoutPhoto | undefined, slotAspect: number): number => boxOverflow(faceUnion(photo), photoAspect(photo), slotAspect);

/**
 * Whether a face sits on the fold of a spread of aspect a when the photo spans it, with the
 * visible window centred on the faces as far as the photo allows.
 */
export function faceInGutter(photo: LayoutPhoto | undefined, spreadAspect: number): boolean {
  const boxes = faceBoxes(photo);
  const box = union(boxes);
  if (!box) return false;
  const win = visibleWindow(photoAspect(photo), spreadAspect);
  const left = clamp(box.x + box.w / 2 - win.w / 2, 0, 1 - win.w);
  return boxes.some((b) => (b.x + b.w - left) / win.w > 0.47 && (b.x - left) / win.w < 0.53);
}
