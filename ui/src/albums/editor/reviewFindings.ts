// The pre-print review: what to fix or check before an album goes to the lab, worked out
// from the album record, its photos and the client's proofing.
import { s } from "../../lib/plural";
import { centredCropRect } from "../layout/crop";
import { faceBoxes, photoAspect, type LayoutPhoto } from "../layout/photoTraits";
import type { Rect } from "../layout/rect";
import type { PickerPhoto } from "../../service/endpoints/albums";
import type { ShownSpread } from "./albumSpreads";
import type { RecordFrame } from "./recordFrames";

export type Severity = "blocker" | "warning" | "info";

export interface Finding {
  severity: Severity;
  title: string;
  detail: string;
  /** The spread to go to, when the finding is about one. */
  spreadId?: string;
}

export type ReviewPhoto = LayoutPhoto & Pick<PickerPhoto, "file_name">;

export interface ReviewInput {
  spreads: readonly ShownSpread[];
  photos: ReadonlyMap<string, ReviewPhoto>;
  page: { width_in: number; height_in: number };
  budget: number | undefined;
  /** Selected photos that are not hidden. */
  selected: readonly string[];
  approval: string | undefined;
  openComments: number;
}

export const SEVERITY_LABEL: Record<Severity, string> = { blocker: "Must fix", warning: "Check", info: "FYI" };
const ORDER: Record<Severity, number> = { blocker: 0, warning: 1, info: 2 };

/** Below this many photo pixels per printed inch a photo may print soft. */
export const MIN_PRINT_DPI = 200;
/** The trim's safe margin, and the band each side of the spine that the binding swallows. */
export const SAFE_MARGIN_IN = 0.375;

const placed = (s: ShownSpread) => s.frames.filter((f): f is RecordFrame & { photoId: string } => f.photoId !== undefined);

/** Width ÷ height of a frame as printed. */
function frameAspect(f: RecordFrame, spreadWidthIn: number, heightIn: number): number {
  return (f.rect.w * spreadWidthIn) / Math.max(1e-9, f.rect.h * heightIn);
}

/** The visible part of the photo: the recorded crop, else the centred fill of the frame. */
const visibleCrop = (f: RecordFrame, photo: ReviewPhoto, aspect: number): Rect => f.crop ?? centredCropRect(photoAspect(photo), aspect);

function intersect(a: Rect, b: Rect): Rect | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const r = Math.min(a.x + a.w, b.x + b.w);
  const bt = Math.min(a.y + a.h, b.y + b.h);
  return r > x && bt > y ? { x, y, w: r - x, h: bt - y } : null;
}

/** A face box of the photo where it lands on the spread, clipped to what the frame shows. */
function faceOnSpread(face: Rect, crop: Rect, frame: Rect): Rect | null {
  const shown = intersect(face, crop);
  if (!shown) return null;
  return {
    x: frame.x + ((shown.x - crop.x) / crop.w) * frame.w,
    y: frame.y + ((shown.y - crop.y) / crop.h) * frame.h,
    w: (shown.w / crop.w) * frame.w,
    h: (shown.h / crop.h) * frame.h,
  };
}

function mostFrequentScene(spread: ShownSpread, photos: ReadonlyMap<string, ReviewPhoto>): string | undefined {
  const counts = new Map<string, number>();
  for (const f of placed(spread)) {
    const scene = photos.get(f.photoId)?.scene;
    if (scene) counts.set(scene, (counts.get(scene) ?? 0) + 1);
  }
  let best: string | undefined;
  for (const [scene, n] of counts) if (best === undefined || n > (counts.get(best) ?? 0)) best = scene;
  return best;
}

function frameFindings(spread: ShownSpread, input: ReviewInput): Finding[] {
  const out: Finding[] = [];
  const { width_in: W, height_in: H } = input.page;
  const cover = spread.kind !== "spread";
  const spreadW = cover ? W : 2 * W;
  const marginX = SAFE_MARGIN_IN / spreadW;
  const marginY = SAFE_MARGIN_IN / H;
  let gutter = false;
  let trim = false;
  for (const f of placed(spread)) {
    const photo = input.photos.get(f.photoId);
    if (!photo) continue;
    const crop = visibleCrop(f, photo, frameAspect(f, spreadW, H));
    if (photo.width && photo.width > 0) {
      const dpi = (photo.width * crop.w) / (f.rect.w * spreadW);
      if (dpi < MIN_PRINT_DPI) {
        out.push({
          severity: "warning",
          title: `Low-resolution photo on ${spread.range}`,
          detail: `${photo.file_name || "A photo"} may print soft at this size.`,
          spreadId: spread.id,
        });
      }
    }
    for (const box of faceBoxes(photo)) {
      const face = faceOnSpread(box, crop, f.rect);
      if (!face) continue;
      if (!cover && face.x < 0.5 + marginX && face.x + face.w > 0.5 - marginX) gutter = true;
      else if (face.x < marginX || face.x + face.w > 1 - marginX || face.y < marginY || face.y + face.h > 1 - marginY) trim = true;
    }
  }
  if (gutter)
    out.push({
      severity: "warning",
      title: `A face sits in the binding gutter on ${spread.range}`,
      detail: "It may disappear into the fold.",
      spreadId: spread.id,
    });
  if (trim)
    out.push({
      severity: "warning",
      title: `A face is close to the trim on ${spread.range}`,
      detail: "It may be cut off when the book is trimmed.",
      spreadId: spread.id,
    });
  return out;
}

export function reviewFindings(input: ReviewInput): Finding[] {
  const out: Finding[] = [];
  const seenAt = new Map<string, ShownSpread>();
  const twice = new Set<string>();
  let lastScene: string | undefined;
  const scenesSeen = new Set<string>();
  for (const spread of input.spreads) {
    const photos = placed(spread);
    if (spread.kind === "spread") {
      if (photos.length === 0) {
        out.push({ severity: "blocker", title: `${spread.range} is empty`, detail: "It will print as blank pages.", spreadId: spread.id });
        continue;
      }
      const empty = spread.frames.length - photos.length;
      if (empty > 0) {
        out.push({
          severity: "warning",
          title: `${spread.range} has ${empty} empty frame${s(empty)}`,
          detail: "Re-layout fits the spread to the photos it has.",
          spreadId: spread.id,
        });
      }
      const scene = mostFrequentScene(spread, input.photos);
      if (scene !== undefined && scene !== lastScene) {
        if (scenesSeen.has(scene) && lastScene !== undefined) {
          out.push({
            severity: "info",
            title: `${scene} comes back on ${spread.range}`,
            detail: `After ${lastScene} — check the story order.`,
            spreadId: spread.id,
          });
        }
        scenesSeen.add(scene);
        lastScene = scene;
      }
    }
    out.push(...frameFindings(spread, input));
    for (const f of photos) {
      const first = seenAt.get(f.photoId);
      if (!first) {
        seenAt.set(f.photoId, spread);
      } else if (!twice.has(f.photoId)) {
        twice.add(f.photoId);
        const name = input.photos.get(f.photoId)?.file_name || "A photo";
        out.push({ severity: "warning", title: `${name} appears twice`, detail: `Also on ${spread.range}.`, spreadId: first.id });
      }
    }
  }
  const pages = 2 * input.spreads.filter((sp) => sp.kind === "spread").length;
  if (input.budget !== undefined && pages > input.budget) {
    out.push({ severity: "warning", title: `${pages} pages — over the ${input.budget}-page budget`, detail: "Extra pages usually cost extra at the lab." });
  }
  const unplaced = input.selected.filter((id) => !seenAt.has(id)).length;
  if (unplaced > 0) {
    out.push({
      severity: "info",
      title: unplaced === 1 ? "1 selected photo isn't in the album" : `${unplaced} selected photos aren't in the album`,
      detail: "Filter the tray by Unused to see them.",
    });
  }
  if (input.approval === "changes_requested") {
    out.push({ severity: "warning", title: "Your client asked for changes", detail: "Open Feedback to see what they asked for." });
  }
  if (input.openComments > 0) {
    const n = input.openComments;
    out.push({
      severity: "warning",
      title: n === 1 ? "1 client comment is still open" : `${n} client comments are still open`,
      detail: "Mark them done in Feedback once they're handled.",
    });
  }
  return out
    .map((f, i) => ({ f, i }))
    .sort((a, b) => ORDER[a.f.severity] - ORDER[b.f.severity] || a.i - b.i)
    .map(({ f }) => f);
}

export function reviewTitle(findings: readonly Finding[]): string {
  if (findings.length === 0) return "Album looks ready";
  return findings.some((f) => f.severity === "blocker") ? "Fix these before it ships" : "Quick check before it ships";
}

export const READY_DETAIL = "No empty frames, duplicates, soft photos, faces at the trim or open client comments.";

export function reviewCounts(findings: readonly Finding[]): string {
  const n = (sev: Severity) => findings.filter((f) => f.severity === sev).length;
  return `${n("blocker")} to fix · ${n("warning")} to check · ${n("info")} FYI`;
}
