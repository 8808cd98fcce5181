import { describe, expect, it } from "vitest";
import { clampCropRect, clampFrameRect, type Rect } from "../../src/albums/layout/rect";
import { clampSpacingInches, documentGap, parseSpacing, showSpacing, spacingInches } from "../../src/albums/layout/spacing";
import { slotToSpread, spreadAspect, spreadToPage } from "../../src/albums/layout/spreadRects";

const page10 = { width_in: 10, height_in: 10 };

function expectRect(actual: Rect, expected: Rect) {
  for (const k of ["x", "y", "w", "h"] as const) expect(actual[k], k).toBeCloseTo(expected[k], 12);
}

describe("page slots on the spread", () => {
  it("keeps a 0.2″ gap at the fold of a 10″ page: left page to 0.495, right page from 0.505", () => {
    const gap = documentGap({ spineGapIn: 0.2 }, page10);
    expectRect(slotToSpread("single_full_bleed", "main", "left", gap), { x: 0, y: 0, w: 0.495, h: 1 });
    expectRect(slotToSpread("single_full_bleed", "main", "right", gap), { x: 0.505, y: 0, w: 0.495, h: 1 });
  });

  it.each([
    ["no spine", 0.01, "collage_2_horizontal", "right", "right", { x: 0.5 + 0.5 * (0.495 + 0.01), y: 0, w: 0.5 * 0.495, h: 1 }],
    [
      "spine on the right page",
      { x: 0.01, y: 0.02, spine: 0.1 },
      "collage_2_vertical",
      "right",
      "bottom",
      { x: 0.5 + 0.5 * 0.1, y: 0.49 + 0.02, w: 0.5 * 0.9, h: 0.49 },
    ],
    [
      "spine on the left page",
      { x: 0.01, y: 0.02, spine: 0.1 },
      "collage_2_horizontal",
      "left",
      "right",
      { x: 0.5 * 0.505 * 0.9, y: 0, w: 0.5 * 0.495 * 0.9, h: 1 },
    ],
    ["panorama ignores the page", { x: 0.01, y: 0.01, spine: 0.1 }, "panorama_spread", "right", "main", { x: 0, y: 0, w: 1, h: 1 }],
    // A spanning hero keeps its place across the fold whatever the spine.
    ["spanning hero", { x: 0.02, y: 0.02, spine: 0.1 }, "span_3_6_left", "left", "hero", { x: 0.19, y: 0, w: 0.37, h: 1 }],
  ] as const)("%s", (_, gap, template, side, slot, expected) => {
    expectRect(slotToSpread(template, slot, side, gap), expected);
  });

  it("maps spread rectangles back to page fractions, except the panorama", () => {
    const left = slotToSpread("collage_3_row", "center", "left", 0.01);
    expectRect(spreadToPage(left, "left", "collage_3_row"), { x: 0.98 / 3 + 0.01, y: 0, w: 0.98 / 3, h: 1 });
    expectRect(spreadToPage({ x: 0.75, y: 0.1, w: 0.2, h: 0.5 }, "right", "mosaic_6"), { x: 0.5, y: 0.1, w: 0.4, h: 0.5 });
    expectRect(spreadToPage({ x: 0, y: 0, w: 1, h: 1 }, "right", "panorama_spread"), { x: 0, y: 0, w: 1, h: 1 });
  });

  it("draws a spread at twice the page aspect and the cover at one page", () => {
    expect(spreadAspect({ width_in: 12, height_in: 8 }, false)).toBe(3);
    expect(spreadAspect({ width_in: 12, height_in: 8 }, true)).toBe(1.5);
  });
});

describe("rectangle limits", () => {
  it.each([
    [
      { x: -0.1, y: 0.5, w: 0.02, h: 2 },
      { x: 0, y: 0, w: 0.08, h: 1 },
      { x: 0, y: 0, w: 0.05, h: 1 },
    ],
    [
      { x: 0.97, y: 0.99, w: 0.5, h: 0.3 },
      { x: 0.5, y: 0.7, w: 0.5, h: 0.3 },
      { x: 0.5, y: 0.7, w: 0.5, h: 0.3 },
    ],
    [
      { x: 0.95, y: 0.2, w: 0.06, h: 0.06 },
      { x: 0.92, y: 0.2, w: 0.08, h: 0.08 },
      { x: 0.94, y: 0.2, w: 0.06, h: 0.06 },
    ],
  ])("%j → frame %j, crop %j", (r, frame, crop) => {
    expectRect(clampFrameRect(r), frame);
    expectRect(clampCropRect(r), crop);
  });
});

describe("spacing", () => {
  it.each([
    ["nothing set", {}, 0.006],
    ["only a fraction", { spacing: 0.01 }, 0.01],
    ["inches", { spacingIn: 0.25 }, { x: 0.025, y: 0.0125, spine: 0 }],
    ["only a fold gap", { spacing: 0.01, spineGapIn: 0.4 }, { x: 0.01, y: 0.01, spine: 0.02 }],
    ["both", { spacingIn: 0.5, spineGapIn: 1 }, { x: 0.05, y: 0.025, spine: 0.05 }],
  ])("gap from %s", (_, settings, gap) => {
    expect(documentGap(settings, { width_in: 10, height_in: 20 })).toEqual(gap);
  });

  it("shows stored inches, else the fraction of the page height", () => {
    expect(spacingInches({ spacingIn: 0.3, spacing: 0.5 }, page10)).toBe(0.3);
    expect(spacingInches({ spacing: 0.02 }, { width_in: 8, height_in: 12 })).toBeCloseTo(0.24, 12);
    expect(showSpacing(0.375, "cm")).toBe(0.95);
    expect(showSpacing(0.375, "in")).toBe(0.375);
  });

  it.each([
    ["0.25", "in", 0.25],
    [" 1 ", "cm", 0.394],
    ["3", "in", 2],
    ["0.00049", "in", 0],
    ["-1", "in", 0.1],
    ["abc", "cm", 0.1],
    ["", "in", 0.1],
    ["Infinity", "in", 0.1],
  ] as const)("entry %j in %s gives %d″ (current 0.1″)", (text, unit, inches) => {
    expect(parseSpacing(text, unit, 0.1)).toBe(inches);
  });

  it("clamps to 0 … 2″ in thousandths", () => {
    expect([-1, 0.12345, 2.5].map(clampSpacingInches)).toEqual([0, 0.123, 2]);
  });
});
