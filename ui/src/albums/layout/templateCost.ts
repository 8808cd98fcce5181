// How well a set of photos suits a page template, and the best templates for a page.
import { catalogue, SINGLE_MATTED, type PageTemplate } from "./catalogue";
import { faceOverflow } from "./faces";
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

const byAspect = (aspects: readonly number[]) => aspects.map((a, i) => ({ a, i })).sort((p, q) => p.a - q.a).map((p) => p.i);

/** Candidate assignments as photo index per slot. */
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
export function templateCost(
  template: PageTemplate,
  ids: readonly string[],
  photos: PhotoLookup,
  pageAspect: number,
  gap: Gap | undefined,
  ranking: Ranking,
): PageFit | null {
  if (template.capacity !== ids.length) return null;
  const w = ranking.weights;
  const rects = pageSlotRects(template.id, gap);
  const slots: SlotInfo[] = template.slots.map((name) => {
    const r = rects.get(name) ?? { x: 0, y: 0, w: 1, h: 1 };
    return { aspect: (r.w * pageAspect) / r.h, area: r.w * r.h, detail: name.startsWith("detail_"), mainPortrait: name === "main_portrait" };
  });
  const recs = ids.map((id) => photos.get(id));
  const aspects = recs.map(photoAspect);
  const weight = recs.map(importance);
  const details = recs.map(isDetail);
  const matted = template.id === SINGLE_MATTED;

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
      crop += Math.abs(Math.log(slot.aspect / (aspects[p] ?? 1.5)));
      if (!matted) face += faceOverflow(recs[p], slot.aspect);
      imp += (weight[p] ?? 0) * (1 - Math.sqrt(slot.area));
      if (details[p] && slot.detail) pairing += 1;
      if (details[p] && slot.mainPortrait) pairing -= 1;
    });
    if (matted) crop /= 2;
    const cost = crop * w.crop + inversions(order) * w.order + imp * w.importance + face * w.faceCrop - pairing * w.detailPair;
    if (!best || cost < best.cost) best = { cost, order, crop, face, pairing };
  }
  if (!best) return null;
  const { order } = best;
  const photoIds = slots.map((_, s) => ids[order[s] ?? s] ?? "");
  return {
    template: template.id,
    cost: best.cost + (matted ? w.matted : 0) - ranking.affinity(template.id) * w.affinity,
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
export function bestTemplates(
  ids: readonly string[],
  photos: PhotoLookup,
  pageAspect: number,
  gap: Gap | undefined,
  ranking: Ranking,
  n: number,
): PageFit[] {
  return singlePageTemplates
    .map((t) => templateCost(t, ids, photos, pageAspect, gap, ranking))
    .filter((f): f is PageFit => f !== null)
    .sort((a, b) => a.cost - b.cost)
    .slice(0, n);
}
