// Random photo sets through the ranker: whatever the photos, spacing and page shape, every
// variant's frames stay on their page, never overlap, keep the gaps and hold each photo once.
import { describe, expect, it } from "vitest";
import { variantLayout } from "../../src/albums/layout/frames";
import { resolveGap, type Gap } from "../../src/albums/layout/gap";
import type { LayoutPhoto } from "../../src/albums/layout/photoTraits";
import { MAX_SPREAD_PHOTOS, spreadVariants } from "../../src/albums/layout/ranker";
import type { Rect } from "../../src/albums/layout/rect";

const EPS = 1e-9;

/** mulberry32: a small seeded generator, so a failure names a case that can be replayed. */
function random(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function randomCase(seed: number) {
  const rnd = random(seed);
  const pick = <T>(items: readonly T[]): T => items[Math.floor(rnd() * items.length)]!;
  const between = (lo: number, hi: number) => lo + rnd() * (hi - lo);
  const count = 1 + Math.floor(rnd() * 14);
  const photos = new Map<string, LayoutPhoto>();
  for (let i = 0; i < count; i++) {
    const faces = Array.from({ length: Math.floor(rnd() * 3) }, () => {
      const w = between(0.02, 0.6);
      const h = between(0.02, 0.6);
      return { x: between(0, 1 - w), y: between(0, 1 - h), w, h };
    });
    const shape = pick<Partial<LayoutPhoto>>([
      { width: Math.round(between(400, 6000)), height: Math.round(between(400, 6000)) },
      { aspect_ratio: between(0.3, 3.5) },
      { orientation: pick(["portrait", "square", "landscape"]) },
      {},
    ]);
    photos.set(`p${i}`, {
      ...shape,
      face_boxes: faces,
      hero: rnd() < 0.1,
      story_rank: Math.floor(rnd() * 101),
      emotion_score: Math.floor(rnd() * 101),
      shot_type: pick([undefined, "detail", "closeup", "portrait", "group"]),
      scene: pick([undefined, "ceremony", "reception", "portraits"]),
      captured_at: rnd() < 0.8 ? new Date(Date.UTC(2026, 5, 1, 12, Math.floor(rnd() * 240))).toISOString() : undefined,
    });
  }
  const gap: Gap = pick<Gap>([0, between(0, 0.04), { x: between(0, 0.04), y: between(0, 0.04), spine: between(0, 0.04) }]);
  return { ids: [...photos.keys()], photos, gap, pageAspect: between(0.6, 1.6) };
}

const overlaps = (a: Rect, b: Rect) => Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > EPS && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > EPS;

function separation(a: Rect, b: Rect) {
  return { dx: Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w)), dy: Math.max(b.y - (a.y + a.h), a.y - (b.y + b.h)) };
}

describe("ranker variants over random photo sets", () => {
  const seeds = Array.from({ length: 60 }, (_, i) => 0x5eed + i * 7919);

  it.each(seeds)("seed %i", (seed) => {
    const { ids, photos, gap, pageAspect } = randomCase(seed);
    const g = resolveGap(gap);
    // Page gaps in spread units: a page is half the spread wide, less the fold gap.
    const gx = g.x * 0.5 * (1 - g.spine);
    const gy = g.y;
    const variants = spreadVariants({ photoIds: ids, photos, pageAspect, gap });
    expect(variants.length).toBeGreaterThan(0);
    expect(variants.length).toBeLessThanOrEqual(12);
    const laidOut = ids.slice(0, MAX_SPREAD_PHOTOS);

    for (const v of variants) {
      const where = `${v.key} (seed ${seed})`;
      const { frames } = variantLayout(v, photos, gap);
      const placed = frames.flatMap((f) => (f.photoId ? [f.photoId] : []));
      // Each photo once; a set of several photos is placed whole.
      expect(new Set(placed).size, where).toBe(placed.length);
      if (laidOut.length > 1) expect([...placed].sort(), where).toEqual([...laidOut].sort());
      else expect(placed, where).toEqual(laidOut);

      for (const f of frames) {
        const b = f.bounds;
        expect(b.w > 0 && b.h > 0, where).toBe(true);
        expect(b.y >= -EPS && b.y + b.h <= 1 + EPS, where).toBe(true);
        if (v.leftLayout === "panorama_spread") {
          expect(b, where).toEqual({ x: 0, y: 0, w: 1, h: 1 });
        } else if (f.pageSide === "left") {
          expect(b.x >= -EPS && b.x + b.w <= 0.5 - g.spine / 2 + EPS, `${where} ${f.slot} on the left page`).toBe(true);
        } else {
          expect(b.x >= 0.5 + g.spine / 2 - EPS && b.x + b.w <= 1 + EPS, `${where} ${f.slot} on the right page`).toBe(true);
        }
      }
      frames.forEach((a, i) =>
        frames.slice(i + 1).forEach((b) => {
          expect(overlaps(a.bounds, b.bounds), `${where} ${a.slot}/${b.slot} overlap`).toBe(false);
          if (a.pageSide !== b.pageSide) return;
          const { dx, dy } = separation(a.bounds, b.bounds);
          expect(dx >= gx - EPS || dy >= gy - EPS, `${where} ${a.slot}/${b.slot} gap`).toBe(true);
        }),
      );
    }
  });
});
