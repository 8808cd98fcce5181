// The layout ranker: proposes arrangements ("variants") of a set of photos on one spread,
// cheapest first, each with the reasons it is good and the warnings against it.
import { PANORAMA, SINGLE_MATTED } from "./catalogue";
import { faceInGutter, faceOverflow } from "./faces";
import type { Gap } from "./gap";
import { hasFaces, importance, photoAspect, type PhotoLookup } from "./photoTraits";
import { bestTemplates, costContext, type CostContext, type PageFit } from "./templateCost";
import { rankingFor, type StyleProfile } from "./weights";

export type VariantReason = "hero_full_page" | "hero_panorama" | "faces_clear" | "details_paired" | "scenes_kept" | "minimal_crop";
export type VariantWarning = "face_cropped" | "face_in_gutter";

export const REASON_LABELS: Readonly<Record<VariantReason, string>> = {
  hero_full_page: "Hero gets a full page",
  hero_panorama: "Hero spans the spread",
  faces_clear: "Every face stays in frame",
  details_paired: "Details paired with a portrait",
  scenes_kept: "Each page keeps one moment",
  minimal_crop: "Barely any cropping",
};

export const WARNING_LABELS: Readonly<Record<VariantWarning, string>> = {
  face_cropped: "Crops into a face",
  face_in_gutter: "A face sits on the spine",
};

export interface SpreadVariant {
  key: string;
  leftLayout: string;
  rightLayout: string;
  /** Photos of each page in its template's slot order; a panorama holds its photo on both. */
  leftPhotoIds: string[];
  rightPhotoIds: string[];
  cost: number;
  reasons: VariantReason[];
  warnings: VariantWarning[];
}

export interface VariantRequest {
  /** Photo ids in story order; only the first MAX_SPREAD_PHOTOS are laid out. */
  photoIds: readonly string[];
  photos: PhotoLookup;
  /** Width ÷ height of one page. */
  pageAspect: number;
  gap?: Gap;
  style?: StyleProfile;
  limit?: number;
}

export const MAX_SPREAD_PHOTOS = 12;
/** Most photos one page of a split may hold. */
const MAX_PAGE_PHOTOS = 6;
const FACE_CROP_WARNING = 0.05;

export const variantKey = (left: string, right: string, leftIds: readonly string[], rightIds: readonly string[]): string =>
  `${left}|${right}|${leftIds.join(",")}|${rightIds.join(",")}`;

interface Judgement {
  reasons: VariantReason[];
  warnings: VariantWarning[];
}

/** A variant before de-duplication; reasons are worked out only for the variants kept. */
interface Candidate {
  key: string;
  leftLayout: string;
  rightLayout: string;
  leftPhotoIds: string[];
  rightPhotoIds: string[];
  cost: number;
  judge: () => Judgement;
}

function candidate(leftLayout: string, rightLayout: string, leftPhotoIds: string[], rightPhotoIds: string[], cost: number, judge: () => Judgement): Candidate {
  return { key: variantKey(leftLayout, rightLayout, leftPhotoIds, rightPhotoIds), leftLayout, rightLayout, leftPhotoIds, rightPhotoIds, cost, judge };
}

const distinctScenes = (ids: readonly string[], photos: PhotoLookup) => new Set(ids.map((id) => photos.get(id)?.scene).filter((s): s is string => !!s)).size;

/** Reasons and warnings of a candidate made of one or two filled pages. */
function pageJudgement(pages: readonly PageFit[], photos: PhotoLookup, sceneMix: number): Judgement {
  const ids = pages.flatMap((p) => p.photoIds);
  const reasons: VariantReason[] = [];
  const warnings: VariantWarning[] = [];
  if (ids.length > 1) {
    let top = ids[0] ?? "";
    for (const id of ids) if (importance(photos.get(id)) > importance(photos.get(top))) top = id;
    const topPhoto = photos.get(top);
    const area = Math.max(...pages.map((p) => p.areas.get(top) ?? 0));
    if ((topPhoto?.hero || importance(topPhoto) >= 0.7) && area >= 0.9) reasons.push("hero_full_page");
  }
  const overflow = pages.reduce((sum, p) => sum + p.faceOverflow, 0);
  if (ids.some((id) => hasFaces(photos.get(id))) && overflow === 0) reasons.push("faces_clear");
  if (overflow > FACE_CROP_WARNING) warnings.push("face_cropped");
  if (pages.some((p) => p.detailsPaired)) reasons.push("details_paired");
  if (distinctScenes(ids, photos) > 1 && sceneMix === 0) reasons.push("scenes_kept");
  if (pages.reduce((sum, p) => sum + p.averageCrop, 0) / pages.length < 0.12) reasons.push("minimal_crop");
  return { reasons, warnings };
}

function onePhotoCandidates(id: string, req: VariantRequest, ctx: CostContext): Candidate[] {
  const { ranking } = ctx;
  const { weights: w } = ranking;
  const photo = req.photos.get(id);
  const spreadAspect = 2 * req.pageAspect;
  const overflow = faceOverflow(photo, spreadAspect);
  const onFold = faceInGutter(photo, spreadAspect);
  const reasons: VariantReason[] = [];
  const warnings: VariantWarning[] = [];
  if (photo?.hero || importance(photo) >= 0.7) reasons.push("hero_panorama");
  if (hasFaces(photo) && overflow === 0 && !onFold) reasons.push("faces_clear");
  if (onFold) warnings.push("face_in_gutter");
  if (overflow > FACE_CROP_WARNING) warnings.push("face_cropped");
  const panoramaCost =
    w.crop * Math.abs(Math.log(spreadAspect / photoAspect(photo))) +
    w.faceCrop * overflow +
    (onFold ? w.faceGutter : 0) -
    2 * w.affinity * ranking.affinity(PANORAMA);
  const out = [candidate(PANORAMA, PANORAMA, [id], [id], panoramaCost, () => ({ reasons, warnings }))];
  // One page holds the photo, the facing page an empty matted frame.
  for (const fit of bestTemplates([id], ctx, 2)) {
    const judge = () => pageJudgement([fit], req.photos, 0);
    out.push(candidate(fit.template, SINGLE_MATTED, [id], [], fit.cost + w.onePage, judge));
    out.push(candidate(SINGLE_MATTED, fit.template, [], [id], fit.cost + w.onePage + 0.01, judge));
  }
  return out;
}

/** Left sets of the splits: every non-empty proper subset for few photos, else story-order cuts. */
function leftSets(ids: readonly string[]): string[][] {
  const n = ids.length;
  if (n <= MAX_PAGE_PHOTOS) {
    const sets: string[][] = [];
    for (let mask = 1; mask < (1 << n) - 1; mask++) sets.push(ids.filter((_, i) => mask & (1 << i)));
    return sets;
  }
  const sets: string[][] = [];
  for (let s = Math.max(1, n - MAX_PAGE_PHOTOS); s <= Math.min(MAX_PAGE_PHOTOS, n - 1); s++) sets.push(ids.slice(0, s));
  return sets;
}

function splitCandidates(ids: readonly string[], req: VariantRequest, ctx: CostContext): Candidate[] {
  const { weights: w } = ctx.ranking;
  const rank = new Map(ids.map((id, i) => [id, i]));
  const best = new Map<string, PageFit[]>();
  const bestFor = (set: readonly string[]) => {
    const key = set.join("\n");
    let fits = best.get(key);
    if (!fits) {
      fits = bestTemplates(set, ctx, 3);
      best.set(key, fits);
    }
    return fits;
  };
  const out: Candidate[] = [];
  for (const left of leftSets(ids)) {
    const right = ids.filter((id) => !left.includes(id));
    const sceneMix = Math.max(0, distinctScenes(left, req.photos) - 1) + Math.max(0, distinctScenes(right, req.photos) - 1);
    let crossings = 0;
    for (const l of left) for (const r of right) if ((rank.get(r) ?? 0) < (rank.get(l) ?? 0)) crossings++;
    const penalty = Math.abs(left.length - right.length) * w.balance + sceneMix * w.sceneMix + crossings * w.order;
    for (const l of bestFor(left)) {
      for (const r of bestFor(right)) {
        const judge = () => pageJudgement([l, r], req.photos, sceneMix);
        out.push(candidate(l.template, r.template, l.photoIds, r.photoIds, l.cost + r.cost + penalty, judge));
      }
    }
  }
  return out;
}

/** Variants for a spread's photos, cheapest first, without repeats, at most `limit`. */
export function spreadVariants(req: VariantRequest): SpreadVariant[] {
  const ids = [...new Set(req.photoIds)].slice(0, MAX_SPREAD_PHOTOS);
  const ctx = costContext(req.photos, req.pageAspect, req.gap, rankingFor(req.style));
  const [first] = ids;
  if (first === undefined) return [];
  const candidates = ids.length === 1 ? onePhotoCandidates(first, req, ctx) : splitCandidates(ids, req, ctx);
  const seen = new Set<string>();
  return candidates
    .sort((a, b) => a.cost - b.cost)
    .filter((c) => !seen.has(c.key) && !!seen.add(c.key))
    .slice(0, req.limit ?? 12)
    .map(({ judge, ...c }) => ({ ...c, ...judge() }));
}
