// How well a set of photos suits a page template, and the best templates for a page.
import { catalogue, SINGLE_MATTED, type PageTemplate } from "./catalogue";
import type { FaceBox } from "../../service/endpoints/albums";
import { boxOverflow, faceUnion } from "./faces";
import type { Gap } from "./gap";
import { inversions, permutations } from "./permutations";
import { importance, isDetail, photoAspect, type PhotoLookup } from "./photoTraits";
import { pageSlotRects } from "./templateRects";
import type { Ranking } from "./weights";

export interface PageFit {
  template: string;
  cost: number;
  /** The photos in the template's slot order. */
  photoIds: string[];
  /** Page area of each photo's slot. */
  areas: Map<string, number>;
  faceOverflow: number;
  /** A detail slot exists and at least two details sit in detail slots. */
  detailsPaired: boolean;
  averageCrop: number;
}

/** Above this many photos only two assignments are tried instead of every permutation. */
const EXHAUSTIVE_LIMIT = 6;

interface SlotInfo {
  aspect: number;
  area: number;
  detail: boolean;
  mainPortrait: boolean;
}

interface PhotoInfo {
  aspect: number;
  importance: number;
  detail: boolean;
  faces: FaceBox | undefined;
}

/**
 * One page shape, gap and ranking for many template trials: slot geometry and photo judgements
 * are worked out once and shared.
 */
export interface CostContext {
  ranking: Ranking;
  slots: (template: PageTemplate) => readonly SlotInfo[];
  photo: (id: string) => PhotoInfo;
}

export function costContext(photos: PhotoLookup, pageAspect: number, gap: Gap | undefined, ranking: Ranking): CostContext {
  const slotCache = new Map<string, SlotInfo[]>();
  const photoCache = new Map<string, PhotoInfo>();
  return {
    ranking,
    slots: (template) => {
      let slots = slotCache.get(template.id);
      if (!slots) {
        const rects = pageSlotRects(template.id, gap);
        slots = template.slots.map((name) => {
          const r = rects.get(name) ?? { x: 0, y: 0, w: 1, h: 1 };
          return { aspect: (r.w * pageAspect) / r.h, area: r.w * r.h, detail: name.startsWith("detail_"), mainPortrait: name === "main_portrait" };
        });
        slotCache.set(template.id, slots);
      }
      return slots;
    },
    photo: (id) => {
      let info = photoCache.get(id);
      if (!info) {
        const p = photos.get(id);
        info = { aspect: photoAspect(p), importance: importance(p), detail: isDetail(p), faces: faceUnion(p) };
        photoCache.set(id, info);
      }
      return info;
    },
  };
}

const byAspect = (aspects: readonly number[]) =>
  aspects
    .map((a, i) => ({ a, i }))
    .sort((p, q) => p.a - q.a)
    .map((p) => p.i);

/** Candidate assignments as photo index per slot (each valid until the next is drawn). */
function assignments(slotAspects: readonly number[], photoAspects: readonly number[]): Iterable<number[]> {
  const n = photoAspects.length;
  if (n <= EXHAUSTIVE_LIMIT) return permutations(n);
  const slots = byAspect(slotAspects);
  const photos = byAspect(photoAspects);
  const matched = new Array<number>(n);
  slots.forEach((slot, k) => (matched[slot] = photos[k] ?? k));
  return [Array.from({ length: n }, (_, i) => i), matched];
}

/** The cost of a page template for these photos (in story order), or null when the counts differ. */
export function templateCost(template: PageTemplate, ids: readonly string[], ctx: CostContext): PageFit | null {
  if (template.capacity !== ids.length) return null;
  const w = ctx.ranking.weights;
  const slots = ctx.slots(template);
  const info = ids.map(ctx.photo);
  const matted = template.id === SINGLE_MATTED;
  // Per slot and photo, worked out once for all assignments.
  const crops = slots.map((slot) => info.map((p) => Math.abs(Math.log(slot.aspect / p.aspect))));
  const faces = slots.map((slot) => info.map((p) => (matted ? 0 : boxOverflow(p.faces, p.aspect, slot.aspect))));
  const aspects = info.map((p) => p.aspect);

  let best: { cost: number; order: number[]; crop: number; face: number; pairing: number } | null = null;
  for (const order of assignments(
    slots.map((s) => s.aspect),
    aspects,
  )) {
    let crop = 0;
    let face = 0;
    let imp = 0;
    let pairing = 0;
    slots.forEach((slot, s) => {
      const p = order[s] ?? s;
      crop += crops[s]?.[p] ?? 0;
      face += faces[s]?.[p] ?? 0;
      const photo = info[p];
      imp += (photo?.importance ?? 0) * (1 - Math.sqrt(slot.area));
      if (photo?.detail && slot.detail) pairing += 1;
      if (photo?.detail && slot.mainPortrait) pairing -= 1;
    });
    if (matted) crop /= 2;
    const cost = crop * w.crop + inversions(order) * w.order + imp * w.importance + face * w.faceCrop - pairing * w.detailPair;
    if (!best || cost < best.cost) best = { cost, order: [...order], crop, face, pairing };
  }
  if (!best) return null;
  const { order } = best;
  const photoIds = slots.map((_, s) => ids[order[s] ?? s] ?? "");
  return {
    template: template.id,
    cost: best.cost + (matted ? w.matted : 0) - ctx.ranking.affinity(template.id) * w.affinity,
    photoIds,
    areas: new Map(photoIds.map((id, s) => [id, slots[s]?.area ?? 0])),
    faceOverflow: best.face,
    detailsPaired: slots.some((s) => s.detail) && best.pairing >= 2,
    averageCrop: best.crop / ids.length,
  };
}

/** Templates a single page may take: not the panorama, not a spanning hero, not a cover. */
export const singlePageTemplates: readonly PageTemplate[] = catalogue.pages.filter((t) => t.kind === "page");

/** The n cheapest single-page templates for these photos, cheapest first. */
export function bestTemplates(ids: readonly string[], ctx: CostContext, n: number): PageFit[] {
  return singlePageTemplates
    .map((t) => templateCost(t, ids, ctx))
    .filter((f): f is PageFit => f !== null)
    .sort((a, b) => a.cost - b.cost)
    .slice(0, n);
}
