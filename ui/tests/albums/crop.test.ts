import { describe, expect, it } from "vitest";
import { autoCrop, centredCropRect, cropToRect, defaultCrop, rectToCrop, type Crop } from "../../src/albums/layout/crop";
import type { Rect } from "../../src/albums/layout/rect";

function expectRect(actual: Rect, expected: Rect) {
  for (const k of ["x", "y", "w", "h"] as const) expect(actual[k], k).toBeCloseTo(expected[k], 12);
}

describe("automatic crop", () => {
  it.each([
    ["a wide photo in a square frame", 2, 1, { x: 0.25, y: 0, w: 0.5, h: 1 }],
    ["a tall photo in a square frame", 0.5, 1, { x: 0, y: 0.25, w: 1, h: 0.5 }],
    ["same shape", 1.5, 1.5, { x: 0, y: 0, w: 1, h: 1 }],
  ])("largest centred rectangle: %s", (_, p, a, rect) => {
    expectRect(centredCropRect(p, a), rect);
  });

  it("centres on the service's rectangle, keeps fit and the rest, and clears the hand-made mark", () => {
    const before: Crop = { ...defaultCrop("fit"), panX: 0.1, panY: 0.9, zoom: 2.5, filter: "bw", rotation: 90, cropManuallyAdjusted: true };
    const frame = { x: 0, y: 0, w: 0.25, h: 1 };
    expect(autoCrop(before, frame, { aspect_ratio: 1.5 }, { x: 0.6, y: 0.1, w: 0.3, h: 0.8 })).toEqual({
      ...before,
      panX: 0.75,
      panY: 0.5,
      zoom: 1,
      cropManuallyAdjusted: false,
    });
    // Without one, the centred rectangle of any frame shape (or none) is centred on the photo.
    expect(autoCrop(before, frame, { aspect_ratio: 1.5 })).toMatchObject({ panX: 0.5, panY: 0.5, zoom: 1, fit: "fit" });
    expect(autoCrop(before, undefined, undefined)).toMatchObject({ panX: 0.5, panY: 0.5 });
  });
});

describe("crop as a rectangle", () => {
  const crop = (c: Partial<Crop>): Crop => ({ ...defaultCrop(), ...c });
  it.each([
    ["no zoom shows the whole photo", crop({}), { x: 0, y: 0, w: 1, h: 1 }],
    ["zoom 2 around the pan", crop({ zoom: 2, panX: 0.3, panY: 0.6 }), { x: 0.05, y: 0.35, w: 0.5, h: 0.5 }],
    ["held inside the photo", crop({ zoom: 4, panX: 0.99, panY: 0 }), { x: 0.75, y: 0, w: 0.25, h: 0.25 }],
    ["zoom below 1 counts as 1", crop({ zoom: 0.5 }), { x: 0, y: 0, w: 1, h: 1 }],
    ["extreme zoom stops at 0.05", crop({ zoom: 100, panX: 0.5, panY: 0.5 }), { x: 0.475, y: 0.475, w: 0.05, h: 0.05 }],
    ["a scale rectangle", crop({ cropScaleX: 0.5, cropScaleY: 0.8, panX: 0.7, panY: 0.5 }), { x: 0.45, y: 0.1, w: 0.5, h: 0.8 }],
    ["a tiny scale is clamped", crop({ cropScaleX: 0.01, cropScaleY: 1, panX: 0.5 }), { x: 0.475, y: 0, w: 0.05, h: 1 }],
    ["a hand-made crop ignores its scale", crop({ cropScaleX: 0.5, cropScaleY: 0.5, zoom: 1, cropManuallyAdjusted: true }), { x: 0, y: 0, w: 1, h: 1 }],
    ["scale 0.999 is whole", crop({ cropScaleX: 0.999, cropScaleY: 0.9995, zoom: 2 }), { x: 0.25, y: 0.25, w: 0.5, h: 0.5 }],
  ])("%s", (_, c, rect) => {
    expectRect(cropToRect(c), rect);
  });

  it("reads a rectangle back as pan at its centre and its size as scale, and round-trips", () => {
    const r = { x: 0.2, y: 0.1, w: 0.6, h: 0.5 };
    const back = rectToCrop(r, { ...defaultCrop("fit"), zoom: 3, filter: "sepia" });
    expect(back).toMatchObject({ panX: 0.5, panY: 0.35, zoom: 1, cropScaleX: 0.6, cropScaleY: 0.5, fit: "fit", filter: "sepia" });
    expectRect(cropToRect(back), r);
  });
});
