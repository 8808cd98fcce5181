// What the layout needs to know about a photo: its shape, whether it is a detail shot, how
// important it is to the story, and the story order of a set of photos.
import type { FaceBox, PickerPhoto } from "../../service/endpoints/albums";

export type LayoutPhoto = Pick<
  PickerPhoto,
  | "width"
  | "height"
  | "aspect_ratio"
  | "orientation"
  | "hero"
  | "story_rank"
  | "emotion_score"
  | "shot_type"
  | "face_count"
  | "face_boxes"
  | "primary_face_box"
  | "scene"
  | "captured_at"
  | "sequence"
>;

export type PhotoLookup = ReadonlyMap<string, LayoutPhoto>;

const positive = (n: number | undefined): n is number => n !== undefined && Number.isFinite(n) && n > 0;

/** Width ÷ height; without a photo or any shape information, a 3:2 landscape. */
export function photoAspect(photo: LayoutPhoto | undefined): number {
  if (!photo) return 1.5;
  if (positive(photo.width) && positive(photo.height)) return photo.width / photo.height;
  if (positive(photo.aspect_ratio)) return photo.aspect_ratio;
  if (photo.orientation === "portrait") return 2 / 3;
  if (photo.orientation === "square") return 1;
  return 1.5;
}

export const isPortrait = (photo: LayoutPhoto | undefined): boolean => photoAspect(photo) < 0.95;

/** The face boxes of a photo: all of them, else the primary one. */
export function faceBoxes(photo: LayoutPhoto | undefined): FaceBox[] {
  if (photo?.face_boxes?.length) return photo.face_boxes;
  return photo?.primary_face_box ? [photo.primary_face_box] : [];
}

export const hasFaces = (photo: LayoutPhoto | undefined): boolean => (photo?.face_count ?? 0) > 0 || faceBoxes(photo).length > 0;

export function isDetail(photo: LayoutPhoto | undefined): boolean {
  if (!photo) return false;
  return photo.shot_type === "detail" || (photo.shot_type === "closeup" && !hasFaces(photo));
}

/** 0 … 1: heroes 1; others from story rank and emotion, halved for details, at most 0.95. */
export function importance(photo: LayoutPhoto | undefined): number {
  if (photo?.hero) return 1;
  const story = (photo?.story_rank ?? 50) / 100;
  const emotion = (photo?.emotion_score ?? 40) / 100;
  const base = 0.1 + 0.5 * story + 0.35 * emotion;
  return Math.min(0.95, isDetail(photo) ? base / 2 : base);
}

const captureTime = (photo: LayoutPhoto | undefined): number | undefined => {
  const t = photo?.captured_at ? Date.parse(photo.captured_at) : NaN;
  return Number.isNaN(t) ? undefined : t;
};

/**
 * Photos in story order: by capture time where both photos have one and they differ, else by
 * sequence, else by position in the album's photo list. Repeated ids are dropped.
 */
export function storyOrder(ids: readonly string[], photos: PhotoLookup, albumOrder: readonly string[] = ids): string[] {
  const unique = [...new Set(ids)];
  const position = new Map<string, number>();
  albumOrder.forEach((id, i) => position.has(id) || position.set(id, i));
  const pos = (id: string) => position.get(id) ?? albumOrder.length + unique.indexOf(id);
  return unique.sort((a, b) => {
    const pa = photos.get(a);
    const pb = photos.get(b);
    const ta = captureTime(pa);
    const tb = captureTime(pb);
    if (ta !== undefined && tb !== undefined && ta !== tb) return ta - tb;
    const sa = pa?.sequence;
    const sb = pb?.sequence;
    if (sa !== undefined && sb !== undefined && sa !== sb) return sa - sb;
    return pos(a) - pos(b);
  });
}
