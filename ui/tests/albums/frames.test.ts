import { describe, expect, it } from "vitest";
import { defaultCrop } from "../../src/albums/layout/crop";
import { bestSinglePage, reslotPage, variantLayout, type LayoutFrame } from "../../src/albums/layout/frames";
import type { LayoutPhoto } from "../../src/albums/layout/photoTraits";
import { spreadVariants } from "../../src/albums/layout/ranker";
import { slotToSpread } from "../../src/albums/layout/spreadRects";

const photos = new Map<string, LayoutPhoto>([
  ["a", { aspect_ratio: 1.5 }],
  ["b", { aspect_ratio: 0.67 }],
  ["c", { aspect_ratio: 1 }],
]);

describe("applying a variant", () => {
  it("lays a panorama as one frame across the spread", () => {
    const [panorama] = spreadVariants({ photoIds: ["a"], photos: new Map([["a", { aspect_ratio: 2 }]]), pageAspect: 1 });
    const layout = variantLayout(panorama!, photos, { x: 0.01, y: 0.01, spine: 0.05 });
    expect(layout).toMatchObject({ layout: "custom", leftLayout: "panorama_spread", rightLayout: "panorama_spread" });
    expect(layout.frames).toHaveLength(1);
    expect(layout.frames[0]).toMatchObject({ photoId: "a", slot: "main", role: "hero", pageSide: "left", bounds: { x: 0, y: 0, w: 1, h: 1 } });
  });

  it("builds each page's frames slot by slot with role, bounds and the template's fit", () => {
    const gap = { x: 0.02, y: 0.01, spine: 0.02 };
    const layout = variantLayout(
      {
        key: "",
        leftLayout: "magazine_feature",
        rightLayout: "single_matted",
        leftPhotoIds: ["a", "b"],
        rightPhotoIds: [],
        cost: 0,
        reasons: [],
        warnings: [],
      },
      photos,
      gap,
    );
    expect(layout.frames.map((f) => [f.pageSide, f.slot, f.role, f.photoId, f.crop.fit])).toEqual([
      ["left", "hero", "hero", "a", "fill"],
      ["left", "sidebar", "standard", "b", "fill"],
      ["right", "main", "hero", null, "fit"],
    ]);
    expect(layout.frames[1]?.bounds).toEqual(slotToSpread("magazine_feature", "sidebar", "left", gap));
    expect(layout.frames[0]?.crop).toEqual(defaultCrop("fill"));
    expect(new Set(layout.frames.map((f) => f.id)).size).toBe(3);
    for (const f of layout.frames) expect(f.id).toMatch(/^frame-[0-9a-f]{8}$/);
  });
});

describe("re-slotting a page", () => {
  const frame = (id: string, slot: string, photoId: string | null, extra: Partial<LayoutFrame> = {}): LayoutFrame => ({
    id,
    slot,
    photoId,
    role: "standard",
    pageSide: "left",
    bounds: { x: 0, y: 0, w: 0.1, h: 0.1 },
    crop: defaultCrop(),
    ...extra,
  });
  const handCrop = { ...defaultCrop(), panX: 0.2, zoom: 1.7, cropManuallyAdjusted: true };
  const autoFitted = { ...defaultCrop(), panX: 0.9, panY: 0.1, zoom: 2, filter: "bw" as const };
  const page = [
    frame("f1", "right", "a", { crop: autoFitted, role: "background" }),
    frame("f2", "left", "b", { crop: handCrop }),
    frame("f3", "center", null),
    frame("f4", "top", "c"),
  ];

  it("keeps photo frames in their slots, moves the rest in order, fills free slots with empty frames", () => {
    const out = reslotPage(page, "left", "collage_3_row", photos, 0.01);
    expect(out.map((f) => [f.id, f.slot, f.photoId])).toEqual([
      ["f2", "left", "b"],
      [out[1]?.id, "center", "c"],
      ["f1", "right", "a"],
    ]);
    // A hand-made crop stays; an automatic one is fitted again; the role stays with the slot kept.
    expect(out[0]?.crop).toEqual(handCrop);
    expect(out[2]?.crop).toEqual({ ...autoFitted, panX: 0.5, panY: 0.5, zoom: 1 });
    expect(out[2]?.role).toBe("background");
    expect(out[1]).toMatchObject({ id: "f4", role: "standard", crop: defaultCrop() });
    for (const f of out) expect(f.bounds).toEqual(slotToSpread("collage_3_row", f.slot, "left", 0.01));
  });

  it("gives a frame that changes slot a fresh crop and the slot's role, and drops what does not fit", () => {
    const out = reslotPage(page, "right", "single_matted", photos, 0.01);
    expect(out).toHaveLength(1);
    expect(out[0]).toMatchObject({ id: "f1", slot: "main", role: "hero", pageSide: "right", crop: defaultCrop("fit") });
  });

  it("makes empty frames for an empty page and reads an unknown template as one full page", () => {
    const empty = reslotPage([frame("e", "main", null)], "left", "collage_2_vertical", photos);
    expect(empty.map((f) => [f.slot, f.photoId, f.id === "e"])).toEqual([
      ["top", null, false],
      ["bottom", null, false],
    ]);
    const unknown = reslotPage(page, "left", "no_such_template", photos);
    expect(unknown.map((f) => [f.id, f.slot])).toEqual([["f1", "main"]]);
    expect(unknown[0]?.bounds).toEqual({ x: 0, y: 0, w: 0.5, h: 1 });
  });
});

describe("best single page", () => {
  const many = new Map(Array.from({ length: 12 }, (_, i) => [`p${i}`, { aspect_ratio: 0.8 }]));
  const ids = [...many.keys()];
  it.each([
    ["twelve photos take the ten first", ids, 10],
    ["ten fit", ids.slice(0, 10), 10],
    ["one", ids.slice(0, 1), 1],
  ])("%s", (_, given, count) => {
    const best = bestSinglePage(given, many, 1, 0.006);
    expect(best.photoIds).toHaveLength(count);
    expect([...best.photoIds].sort()).toEqual(given.slice(0, count).sort());
  });

  it("defaults to a full-bleed page without photos", () => {
    expect(bestSinglePage([], many, 1)).toEqual({ template: "single_full_bleed", photoIds: [] });
  });
});
