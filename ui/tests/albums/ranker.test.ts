import { describe, expect, it } from "vitest";
import { pageTemplate } from "../../src/albums/layout/catalogue";
import { inversions, permutations } from "../../src/albums/layout/permutations";
import type { LayoutPhoto } from "../../src/albums/layout/photoTraits";
import { spreadVariants, variantKey, type SpreadVariant } from "../../src/albums/layout/ranker";
import { bestTemplates, costContext, templateCost } from "../../src/albums/layout/templateCost";
import { DEFAULT_WEIGHTS, rankingFor } from "../../src/albums/layout/weights";

const ranking = rankingFor();
const photoMap = (entries: Record<string, LayoutPhoto>) => new Map(Object.entries(entries));
const DEFAULT_IMPORTANCE = 0.1 + 0.25 + 0.14;

describe("permutations", () => {
  it("starts with the identity and gives every ordering once", () => {
    for (const n of [1, 2, 3, 4, 6]) {
      const all = Array.from(permutations(n), (p) => p.join());
      expect(all[0]).toEqual(Array.from({ length: n }, (_, i) => i).join());
      expect(new Set(all).size).toBe([1, 2, 6, 24, 720][[1, 2, 3, 4, 6].indexOf(n)]);
    }
    expect(Array.from(permutations(0), (p) => p.join())).toEqual([""]);
  });

  it.each([
    [[0, 1, 2], 0],
    [[2, 1, 0], 3],
    [[1, 0, 3, 2], 2],
    [[3, 0, 1, 2], 3],
  ])("%j has %d inversions", (order, n) => {
    expect(inversions(order)).toBe(n);
  });
});

describe("template cost", () => {
  const t = (id: string) => pageTemplate(id)!;
  const landscape = photoMap({ p: { aspect_ratio: 1.5 } });

  it("costs crop, importance, matting and liking as the weights say", () => {
    expect(templateCost(t("single_full_bleed"), ["p"], costContext(landscape, 1, 0, ranking))?.cost).toBeCloseTo(Math.log(1.5), 12);
    const matted = templateCost(t("single_matted"), ["p"], costContext(landscape, 1, 0, ranking));
    expect(matted?.cost).toBeCloseTo(Math.log(1.5) / 2 + DEFAULT_IMPORTANCE * (1 - 0.84) * 0.9 + 0.12, 12);
    expect(matted).toMatchObject({ photoIds: ["p"], faceOverflow: 0, detailsPaired: false });
    expect(matted?.averageCrop).toBeCloseTo(Math.log(1.5) / 2, 12);
    const liked = rankingFor({ template_affinity: { single_full_bleed: 2 }, weights: { crop: 2 } });
    expect(templateCost(t("single_full_bleed"), ["p"], costContext(landscape, 1, 0, liked))?.cost).toBeCloseTo(2 * Math.log(1.5) - 2 * 0.35, 12);
    expect(templateCost(t("collage_2_horizontal"), ["p"], costContext(landscape, 1, 0, ranking))).toBeNull();
  });

  it("ignores faces in a matted frame, where the whole photo shows", () => {
    const faced = photoMap({ p: { aspect_ratio: 3, face_boxes: [{ x: 0.1, y: 0.1, w: 0.8, h: 0.5 }] } });
    expect(templateCost(t("single_full_bleed"), ["p"], costContext(faced, 1, 0, ranking))?.faceOverflow).toBeGreaterThan(0);
    expect(templateCost(t("single_matted"), ["p"], costContext(faced, 1, 0, ranking))?.faceOverflow).toBe(0);
  });

  it("moves a photo to the slot that suits it when that outweighs the story order", () => {
    // Landscape page: the hero slot is 1.05 wide per unit height, the sidebar 0.45.
    const photos = photoMap({ tall: { aspect_ratio: 0.45 }, wide: { aspect_ratio: 1.05, hero: true } });
    const fit = templateCost(t("magazine_feature"), ["tall", "wide"], costContext(photos, 1.5, 0, ranking));
    expect(fit?.photoIds).toEqual(["wide", "tall"]);
    const imp = 1 * (1 - Math.sqrt(0.7)) + DEFAULT_IMPORTANCE * (1 - Math.sqrt(0.3));
    expect(fit?.cost).toBeCloseTo(1 * 0.08 + imp * 0.9, 9);
    expect(fit?.areas.get("wide")).toBeCloseTo(0.7, 12);
  });

  it("pairs detail shots in detail slots beside the portrait", () => {
    const photos = photoMap({
      d1: { aspect_ratio: 0.76, shot_type: "detail" },
      portrait: { aspect_ratio: 0.62, face_count: 1 },
      d2: { aspect_ratio: 0.76, shot_type: "closeup" },
    });
    const fit = templateCost(t("portrait_with_detail_pair"), ["d1", "portrait", "d2"], costContext(photos, 1, 0, ranking));
    expect(fit?.photoIds).toEqual(["portrait", "d1", "d2"]);
    expect(fit?.detailsPaired).toBe(true);
  });

  it("tries only story order and shape order above six photos", () => {
    // cols_3_4 on a square page: three cells of aspect 1.5, then four of aspect 2.
    const ids = ["w1", "w2", "w3", "w4", "n1", "n2", "n3"];
    const photos = new Map(ids.map((id) => [id, { aspect_ratio: id.startsWith("w") ? 2 : 1.5 }]));
    expect(templateCost(t("cols_3_4"), ids, costContext(photos, 1, 0, ranking))?.photoIds).toEqual(["n1", "n2", "n3", "w1", "w2", "w3", "w4"]);
  });

  it("ranks only single-page templates, never the panorama, a spanning hero or a cover", () => {
    const photos = new Map(Array.from({ length: 10 }, (_, i) => [`p${i}`, { aspect_ratio: 0.8 }]));
    const ids = [...photos.keys()];
    const ten = bestTemplates(ids, costContext(photos, 1, 0.006, ranking), 5).map((f) => f.template);
    expect(ten.sort()).toEqual(["cols_3_4_3", "cols_5_5", "rows_3_4_3", "rows_5_5"]);
    const one = bestTemplates(["p0"], costContext(photos, 1, 0.006, ranking), 50).map((f) => f.template);
    expect(one.sort()).toEqual(["single_full_bleed", "single_matted"]);
    const four = bestTemplates(ids.slice(0, 4), costContext(photos, 1, 0.006, ranking), 50).map((f) => f.template);
    expect(four.sort()).toEqual(["collage_4_grid", "editorial_strip", "landscape_stack_portrait"]);
  });
});

describe("spread variants", () => {
  const check = (variants: SpreadVariant[]) => {
    const costs = variants.map((v) => v.cost);
    expect(costs).toEqual([...costs].sort((a, b) => a - b));
    expect(new Set(variants.map((v) => v.key)).size).toBe(variants.length);
    for (const v of variants) expect(v.key).toBe(variantKey(v.leftLayout, v.rightLayout, v.leftPhotoIds, v.rightPhotoIds));
  };

  it("gives one photo a panorama and four single-page variants with an empty matted page opposite", () => {
    const photos = photoMap({ p: { aspect_ratio: 1.5 } });
    const variants = spreadVariants({ photoIds: ["p"], photos, pageAspect: 1, gap: 0.006, limit: 50 });
    check(variants);
    expect(variants).toHaveLength(5);
    const panorama = variants.find((v) => v.leftLayout === "panorama_spread");
    expect(panorama).toMatchObject({ rightLayout: "panorama_spread", leftPhotoIds: ["p"], rightPhotoIds: ["p"] });
    expect(panorama?.cost).toBeCloseTo(Math.abs(Math.log(2 / 1.5)), 12);
    const best = bestTemplates(["p"], costContext(photos, 1, 0.006, ranking), 2);
    for (const fit of best) {
      const left = variants.find((v) => v.leftLayout === fit.template && v.rightLayout === "single_matted" && v.leftPhotoIds.length);
      const right = variants.find((v) => v.rightLayout === fit.template && v.leftLayout === "single_matted" && v.rightPhotoIds.length);
      expect(left).toMatchObject({ leftPhotoIds: ["p"], rightPhotoIds: [] });
      expect(right).toMatchObject({ leftPhotoIds: [], rightPhotoIds: ["p"] });
      expect(left?.cost).toBeCloseTo(fit.cost + 0.3, 12);
      expect(right?.cost).toBeCloseTo(fit.cost + 0.31, 12);
    }
    expect(spreadVariants({ photoIds: ["p"], photos, pageAspect: 1, limit: 2 })).toHaveLength(2);
  });

  const faceAt = (x: number) => [{ x, y: 0.3, w: 0.1, h: 0.15 }];
  it.each([
    ["a hero whose face sits on the fold", { aspect_ratio: 3, hero: true, face_boxes: faceAt(0.46) }, ["hero_panorama"], ["face_in_gutter"]],
    [
      "an important photo with a face clear of the fold",
      { aspect_ratio: 3, story_rank: 100, emotion_score: 80, face_boxes: faceAt(0.1) },
      ["hero_panorama", "faces_clear"],
      [],
    ],
    [
      "a portrait whose face the panorama crops",
      { aspect_ratio: 0.66, face_count: 1, primary_face_box: { x: 0, y: 0.1, w: 0.3, h: 0.6 } },
      [],
      ["face_cropped"],
    ],
    ["a plain landscape", { aspect_ratio: 3 }, [], []],
  ])("panorama of %s", (_, photo: LayoutPhoto, reasons, warnings) => {
    const [panorama] = spreadVariants({ photoIds: ["p"], photos: photoMap({ p: photo }), pageAspect: 1.5, limit: 50 }).filter(
      (v) => v.leftLayout === "panorama_spread",
    );
    expect(panorama?.reasons).toEqual(reasons);
    expect(panorama?.warnings).toEqual(warnings);
  });

  it("charges the fold and liking of the panorama as the weights say", () => {
    const photo = { aspect_ratio: 3, face_boxes: faceAt(0.46) };
    const [panorama] = spreadVariants({
      photoIds: ["p"],
      photos: photoMap({ p: photo }),
      pageAspect: 1.5,
      limit: 50,
      style: { template_affinity: { panorama_spread: 1 } },
    }).filter((v) => v.leftLayout === "panorama_spread");
    expect(panorama?.cost).toBeCloseTo(DEFAULT_WEIGHTS.faceGutter - 2 * DEFAULT_WEIGHTS.affinity, 12);
  });

  it("splits up to six photos every way, one to five a side", () => {
    const ids = ["a", "b", "c", "d"];
    const photos = new Map(ids.map((id) => [id, { aspect_ratio: 1 }]));
    const variants = spreadVariants({ photoIds: ids, photos, pageAspect: 1, limit: 10_000 });
    check(variants);
    const splits = new Set(variants.map((v) => [...v.leftPhotoIds].sort().join("")));
    expect(splits.size).toBe(14);
    for (const v of variants) expect([...v.leftPhotoIds, ...v.rightPhotoIds].sort()).toEqual(ids);
  });

  it.each([
    [7, [1, 2, 3, 4, 5, 6]],
    [12, [6]],
    [15, [6]],
  ])("cuts %d photos in story order only, left sizes %j", (n, sizes) => {
    const ids = Array.from({ length: n }, (_, i) => `p${String(i).padStart(2, "0")}`);
    const photos = new Map(ids.map((id, i) => [id, { aspect_ratio: i % 3 ? 1.5 : 0.67 }]));
    const variants = spreadVariants({ photoIds: ids, photos, pageAspect: 1, limit: 10_000 });
    check(variants);
    const used = ids.slice(0, 12);
    for (const v of variants) {
      const left = [...v.leftPhotoIds].sort();
      expect(left).toEqual(used.slice(0, left.length));
      expect([...left, ...v.rightPhotoIds].sort()).toEqual(used);
    }
    expect([...new Set(variants.map((v) => v.leftPhotoIds.length))].sort((a, b) => a - b)).toEqual(sizes);
  });

  it("keeps the limit, twelve by default", () => {
    const ids = ["a", "b", "c", "d", "e"];
    const photos = new Map(ids.map((id) => [id, { aspect_ratio: 1.2 }]));
    expect(spreadVariants({ photoIds: ids, photos, pageAspect: 1 })).toHaveLength(12);
    expect(spreadVariants({ photoIds: ids, photos, pageAspect: 1, limit: 3 })).toHaveLength(3);
    expect(spreadVariants({ photoIds: [], photos, pageAspect: 1 })).toEqual([]);
  });

  it("gives the reasons of a two-page variant", () => {
    const photos = photoMap({
      hero: { aspect_ratio: 1, hero: true, scene: "ceremony", face_boxes: [{ x: 0.4, y: 0.2, w: 0.2, h: 0.2 }] },
      other: { aspect_ratio: 1, scene: "reception" },
    });
    const [best] = spreadVariants({ photoIds: ["hero", "other"], photos, pageAspect: 1 });
    expect(best).toMatchObject({ leftLayout: "single_full_bleed", rightLayout: "single_full_bleed", leftPhotoIds: ["hero"], rightPhotoIds: ["other"] });
    expect(best?.reasons).toEqual(["hero_full_page", "faces_clear", "scenes_kept", "minimal_crop"]);
    expect(best?.warnings).toEqual([]);
  });

  it("pays for mixing scenes on a page and for putting later photos on the left", () => {
    const photos = photoMap({ a: { aspect_ratio: 1, scene: "x" }, b: { aspect_ratio: 1, scene: "y" }, c: { aspect_ratio: 1, scene: "y" } });
    const variants = spreadVariants({ photoIds: ["a", "b", "c"], photos, pageAspect: 1, limit: 10_000 });
    const cost = (left: string[]) => Math.min(...variants.filter((v) => [...v.leftPhotoIds].sort().join() === left.join()).map((v) => v.cost));
    // Same pages, only the penalty differs: {a}|{b,c} keeps scenes and order; {b,c}|{a} inverts two pairs.
    expect(cost(["b", "c"]) - cost(["a"])).toBeCloseTo(2 * DEFAULT_WEIGHTS.order, 12);
    // {c}|{a,b} mixes two scenes on the right page and inverts two pairs.
    expect(cost(["c"]) - cost(["a"])).toBeCloseTo(DEFAULT_WEIGHTS.sceneMix + 2 * DEFAULT_WEIGHTS.order, 12);
    const scenesKept = variants.filter((v) => v.reasons.includes("scenes_kept")).map((v) => [...v.leftPhotoIds].sort().join());
    expect(new Set(scenesKept)).toEqual(new Set(["a", "b,c"]));
  });

  it("marks details paired and a face cropped", () => {
    const photos = photoMap({
      d1: { aspect_ratio: 0.76, shot_type: "detail" },
      portrait: { aspect_ratio: 0.62 },
      d2: { aspect_ratio: 0.76, shot_type: "detail" },
      group: { aspect_ratio: 0.5, face_boxes: [{ x: 0, y: 0.2, w: 1, h: 0.6 }] },
    });
    const variants = spreadVariants({ photoIds: ["d1", "portrait", "d2", "group"], photos, pageAspect: 1, limit: 10_000 });
    const paired = variants.find((v) => v.leftLayout === "portrait_with_detail_pair");
    expect(paired?.leftPhotoIds).toEqual(["portrait", "d1", "d2"]);
    expect(paired?.reasons).toContain("details_paired");
    const cropped = variants.find((v) => v.rightLayout === "single_full_bleed" && v.rightPhotoIds[0] === "group");
    expect(cropped?.warnings).toEqual(["face_cropped"]);
  });

  it("follows a style profile's liking and weights", () => {
    const ids = ["a", "b", "c"];
    const photos = new Map(ids.map((id) => [id, { aspect_ratio: 0.5 }]));
    const layouts = (v: SpreadVariant | undefined) => [v?.leftLayout, v?.rightLayout];
    // The diptych has the same frames as "2 horizontal", which comes first in the catalogue.
    const [plain] = spreadVariants({ photoIds: ids, photos, pageAspect: 1 });
    expect(layouts(plain)).toContain("collage_2_horizontal");
    const [liked] = spreadVariants({ photoIds: ids, photos, pageAspect: 1, style: { template_affinity: { portrait_diptych: 1 } } });
    expect(layouts(liked)).toContain("portrait_diptych");
    expect(liked!.cost).toBeCloseTo(plain!.cost - 0.35, 12);
    const [alone] = spreadVariants({ photoIds: ["a"], photos, pageAspect: 1, style: { weights: { onePage: -5 } } });
    expect(alone?.leftLayout).not.toBe("panorama_spread");
    const [panorama] = spreadVariants({ photoIds: ["a"], photos: new Map([["a", { aspect_ratio: 2 }]]), pageAspect: 1 });
    expect(panorama?.leftLayout).toBe("panorama_spread");
  });
});
