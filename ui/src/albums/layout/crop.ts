// How a photo sits in its frame: the crop record, the automatic crop when a photo is placed,
// and the crop as a visible rectangle of the photo (the form the album record carries).
import type { Fit } from "./catalogue";
import { photoAspect, type LayoutPhoto } from "./photoTraits";
import { clamp, MIN_CROP, type Rect } from "./rect";

export type CropAspect = "original" | "1:1" | "4:5" | "3:2" | "16:9" | "free";
export type PhotoFilter = "original" | "bw" | "sepia" | "warm";

export interface Crop {
  /** Centre of the visible part, as fractions of the photo. */
  panX: number;
  panY: number;
  zoom: number;
  fit: Fit;
  aspectRatio: CropAspect;
  /** Degrees: 0, 90, 180 or 270. */
  rotation: number;
  filter: PhotoFilter;
  cropScale: number;
  cropScaleX: number;
  cropScaleY: number;
  cropManuallyAdjusted: boolean;
}

export function defaultCrop(fit: Fit = "fill"): Crop {
  return {
    panX: 0.5,
    panY: 0.5,
    zoom: 1,
    fit,
    aspectRatio: "original",
    rotation: 0,
    filter: "original",
    cropScale: 1,
    cropScaleX: 1,
    cropScaleY: 1,
    cropManuallyAdjusted: false,
  };
}

/** The largest centred rectangle of a frame's aspect inside a photo of aspect p. */
export function centredCropRect(p: number, frameAspect: number): Rect {
  return p > frameAspect ? { x: (1 - frameAspect / p) / 2, y: 0, w: frameAspect / p, h: 1 } : { x: 0, y: (1 - p / frameAspect) / 2, w: 1, h: p / frameAspect };
}

/**
 * The crop of a freshly placed photo: centred on the rectangle the service chose for the slot,
 * else on the largest centred rectangle of the frame's shape; fit and the rest are kept.
 */
export function autoCrop(crop: Crop, frame: Rect | undefined, photo: LayoutPhoto | undefined, serviceRect?: Rect): Crop {
  const r = serviceRect ?? centredCropRect(photoAspect(photo), frame && frame.h > 0 ? frame.w / frame.h : 1);
  return { ...crop, panX: r.x + r.w / 2, panY: r.y + r.h / 2, zoom: 1, cropManuallyAdjusted: false };
}

/** The visible part of the photo, for the album record. */
export function cropToRect(crop: Crop): Rect {
  const scaled = (crop.cropScaleX < 0.999 || crop.cropScaleY < 0.999) && !crop.cropManuallyAdjusted;
  const sx = scaled ? clamp(crop.cropScaleX, MIN_CROP, 1) : clamp(1 / Math.max(crop.zoom, 1), MIN_CROP, 1);
  const sy = scaled ? clamp(crop.cropScaleY, MIN_CROP, 1) : sx;
  return { x: clamp(crop.panX - sx / 2, 0, 1 - sx), y: clamp(crop.panY - sy / 2, 0, 1 - sy), w: sx, h: sy };
}

/** A visible rectangle read back from the album record, over the given crop's other fields. */
export function rectToCrop(r: Rect, base: Crop = defaultCrop()): Crop {
  return {
    ...base,
    panX: clamp(r.x + r.w / 2, 0, 1),
    panY: clamp(r.y + r.h / 2, 0, 1),
    zoom: 1,
    cropScaleX: r.w,
    cropScaleY: r.h,
  };
}
