import { describe, expect, it } from "vitest";
import catalogueFile from "../../../assets/album-templates.json";
import { catalogue, fitFor, legacyLayoutFor, legacyPageTemplates, pageTemplate, readCatalogue, roleForSlot } from "../../src/albums/layout/catalogue";
import type { Rect } from "../../src/albums/layout/rect";
import { coverSlotRect, legacySpreadRects, pageSlotRect, pageSlotRects, spanningSpreadRects } from "../../src/albums/layout/templateRects";

const EPS = 1e-9;
const GAPS = [0, 0.006, 0.02, { x: 0.03, y: 0.012, spine: 0 }, { x: 0.004, y: 0.05, spine: 0.02 }] as const;
const gapXY = (g: (typeof GAPS)[number]) => (typeof g === "number" ? { x: g, y: g } : g);

function expectRect(actual: Rect | undefined, expected: Rect) {
  expect(actual).toBeDefined();
  for (const k of ["x", "y", "w", "h"] as const) expect(actual?.[k], k).toBeCloseTo(expected[k], 12);
}

const overlap = (a: Rect, b: Rect) => Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x) > EPS && Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y) > EPS;

/** Two frames that do not overlap keep at least the gap of the axis that separates them. */
function separatedBy(a: Rect, b: Rect, gx: number, gy: number): boolean {
  const dx = Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w));
  const dy = Math.max(b.y - (a.y + a.h), a.y - (b.y + b.h));
  return dx >= gx - EPS || dy >= gy - EPS;
}

const inside = (r: Rect, x0 = 0, x1 = 1) => r.w > 0 && r.h > 0 && r.x >= x0 - EPS && r.y >= -EPS && r.x + r.w <= x1 + EPS && r.y + r.h <= 1 + EPS;

describe("catalogue", () => {
  it("holds every template of the page, spanning, cover and legacy families once", () => {
    const ids = catalogue.pages.map((t) => t.id);
    expect(ids).toHaveLength(18 + 18 + 14);
    expect(ids.filter((id) => /^(rows|cols)_/.test(id))).toHaveLength(18);
    expect(ids.filter((id) => id.startsWith("span_"))).toHaveLength(14);
    expect(catalogue.covers.map((c) => c.id)).toEqual(["cover_full_bleed", "cover_matted"]);
    expect(catalogue.legacy.map((l) => [l.id, l.slots.length])).toEqual([
      ["full_bleed", 1],
      ["1_photo", 1],
      ["2_photo", 2],
      ["horizontal_collage", 2],
      ["vertical_collage", 2],
      ["3_photo", 3],
      ["4_photo", 4],
      ["custom", 0],
    ]);
    expect(Math.max(...catalogue.pages.filter((t) => t.kind === "page").map((t) => t.capacity))).toBe(10);
  });

  it.each([
    ["collage_3_over_2", "3 over 2", ["top_left", "top_center", "top_right", "bottom_left", "bottom_right"], undefined],
    ["mosaic_6", "Mosaic 6", ["anchor", "med_1", "med_2", "small_1", "small_2", "small_3"], "Anchor moment with supporting shots"],
    [
      "detail_pair_with_portrait",
      "Stacked details + portrait",
      ["detail_top", "detail_bottom", "main_portrait"],
      "Two stacked detail/flat-lay shots beside one full-height portrait",
    ],
    [
      "landscape_stack_portrait",
      "Stacked groups + portrait",
      ["stack_top", "stack_mid", "stack_bottom", "main_portrait"],
      "Three landscape group shots stacked beside one full-height portrait",
    ],
    ["rows_2_3_2", "7 rows 2/3/2", ["c1", "c2", "c3", "c4", "c5", "c6", "c7"], "Tall cells — portraits"],
    ["cols_4_5", "9 columns 4/5", ["c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"], "Wide cells — landscapes and groups"],
    ["span_3_6_left", "Spanning hero (left page)", ["hero", "l1", "l2", "l3"], "Hero across the gutter with grids either side"],
    ["span_3_6_right", "Spanning hero (right page)", ["r1", "r2", "r3", "r4", "r5", "r6"], "Hero across the gutter with grids either side"],
    ["span_6_3_right", "Spanning hero (right page)", ["hero", "r1", "r2", "r3"], "Hero across the gutter with grids either side"],
  ])("%s is labelled %j with its slots", (id, label, slots, bestFor) => {
    const t = pageTemplate(id);
    expect(t).toMatchObject({ label, slots, capacity: slots.length });
    expect(t?.best_for).toBe(bestFor);
  });

  it("gives fit, role and legacy mappings", () => {
    expect(["single_matted", "cover_matted", "single_full_bleed", "mosaic_6", "cover_full_bleed", "unknown"].map(fitFor)).toEqual([
      "fit",
      "fit",
      "fill",
      "fill",
      "fill",
      "fill",
    ]);
    expect(["hero", "anchor", "main", "main_portrait", "c1", "sidebar"].map(roleForSlot)).toEqual(["hero", "hero", "hero", "standard", "standard", "standard"]);
    expect(
      [
        [5, true],
        [4, false],
        [3, true],
        [2, true],
        [2, false],
        [1, true],
        [0, true],
      ].map(([n, p]) => legacyLayoutFor(n as number, p as boolean)),
    ).toEqual(["4_photo", "4_photo", "3_photo", "2_photo", "1_photo", "full_bleed", "full_bleed"]);
    expect(["2_photo", "horizontal_collage", "vertical_collage", "3_photo", "4_photo", "full_bleed", "custom", "nonsense"].map(legacyPageTemplates)).toEqual([
      ["single_full_bleed", "single_full_bleed"],
      ["single_full_bleed", "single_full_bleed"],
      ["collage_2_vertical", "single_full_bleed"],
      ["collage_3_row", "single_full_bleed"],
      ["collage_2_vertical", "collage_2_vertical"],
      ["single_full_bleed", "single_full_bleed"],
      ["single_full_bleed", "single_full_bleed"],
      ["single_full_bleed", "single_full_bleed"],
    ]);
  });
});

describe("template geometry", () => {
  it("rows_2_3_2 with no gap has three rows of a third, cells 1/2, 1/3 and 1/2 wide", () => {
    const rects = [...pageSlotRects("rows_2_3_2", 0).values()];
    const cells = [
      [0, 0, 1 / 2],
      [1 / 2, 0, 1 / 2],
      [0, 1 / 3, 1 / 3],
      [1 / 3, 1 / 3, 1 / 3],
      [2 / 3, 1 / 3, 1 / 3],
      [0, 2 / 3, 1 / 2],
      [1 / 2, 2 / 3, 1 / 2],
    ];
    cells.forEach(([x = 0, y = 0, w = 0], i) => expectRect(rects[i], { x, y, w, h: 1 / 3 }));
  });

  // The Part's formulas, written out independently of the catalogue's split layouts.
  const gx = 0.02;
  const gy = 0.03;
  const gap = { x: gx, y: gy, spine: 0 };
  const half = { w: (1 - gx) / 2, h: (1 - gy) / 2 };
  const third = (1 - 2 * gx) / 3;
  const strip = (1 - gy) * 0.58;
  const feature = (1 - gx) * 0.7;
  const mosaic = { a: (1 - gy) * 0.62, b: (1 - gx) * 0.58 };
  const mosaicC = (mosaic.a - gy) / 2;
  const portrait = (1 - gx) * 0.62;
  const stack = { a: (1 - gx) * 0.28, h: (1 - 2 * gy) / 3 };
  const expected: Record<string, Record<string, Rect>> = {
    single_full_bleed: { main: { x: 0, y: 0, w: 1, h: 1 } },
    single_matted: { main: { x: 0.08, y: 0.08, w: 0.84, h: 0.84 } },
    collage_2_horizontal: { left: { x: 0, y: 0, w: half.w, h: 1 }, right: { x: half.w + gx, y: 0, w: half.w, h: 1 } },
    collage_2_vertical: { top: { x: 0, y: 0, w: 1, h: half.h }, bottom: { x: 0, y: half.h + gy, w: 1, h: half.h } },
    collage_3_row: Object.fromEntries(["left", "center", "right"].map((s, i) => [s, { x: i * (third + gx), y: 0, w: third, h: 1 }])),
    collage_4_grid: {
      top_left: { x: 0, y: 0, ...half },
      top_right: { x: half.w + gx, y: 0, ...half },
      bottom_left: { x: 0, y: half.h + gy, ...half },
      bottom_right: { x: half.w + gx, y: half.h + gy, ...half },
    },
    collage_3_over_2: {
      top_left: { x: 0, y: 0, w: third, h: half.h },
      top_center: { x: third + gx, y: 0, w: third, h: half.h },
      top_right: { x: 2 * (third + gx), y: 0, w: third, h: half.h },
      bottom_left: { x: 0, y: half.h + gy, ...half },
      bottom_right: { x: half.w + gx, y: half.h + gy, ...half },
    },
    collage_2_over_1: {
      top_left: { x: 0, y: 0, ...half },
      top_right: { x: half.w + gx, y: 0, ...half },
      bottom: { x: 0, y: half.h + gy, w: 1, h: half.h },
    },
    collage_1_over_2: {
      top: { x: 0, y: 0, w: 1, h: half.h },
      bottom_left: { x: 0, y: half.h + gy, ...half },
      bottom_right: { x: half.w + gx, y: half.h + gy, ...half },
    },
    editorial_strip: {
      hero: { x: 0, y: 0, w: 1, h: strip },
      ...Object.fromEntries([1, 2, 3].map((n) => [`strip_${n}`, { x: (n - 1) * (third + gx), y: strip + gy, w: third, h: 1 - strip - gy }])),
    },
    magazine_feature: { hero: { x: 0, y: 0, w: feature, h: 1 }, sidebar: { x: feature + gx, y: 0, w: 1 - feature - gx, h: 1 } },
    mosaic_6: {
      anchor: { x: 0, y: 0, w: mosaic.b, h: mosaic.a },
      med_1: { x: mosaic.b + gx, y: 0, w: 1 - mosaic.b - gx, h: mosaicC },
      med_2: { x: mosaic.b + gx, y: mosaicC + gy, w: 1 - mosaic.b - gx, h: mosaicC },
      ...Object.fromEntries([1, 2, 3].map((n) => [`small_${n}`, { x: (n - 1) * (third + gx), y: mosaic.a + gy, w: third, h: 1 - mosaic.a - gy }])),
    },
    portrait_with_detail_pair: {
      main_portrait: { x: 0, y: 0, w: portrait, h: 1 },
      detail_top: { x: portrait + gx, y: 0, w: 1 - portrait - gx, h: half.h },
      detail_bottom: { x: portrait + gx, y: half.h + gy, w: 1 - portrait - gx, h: half.h },
    },
    detail_pair_with_portrait: {
      detail_top: { x: 0, y: 0, w: 1 - portrait - gx, h: half.h },
      detail_bottom: { x: 0, y: half.h + gy, w: 1 - portrait - gx, h: half.h },
      main_portrait: { x: 1 - portrait - gx + gx, y: 0, w: portrait, h: 1 },
    },
    landscape_stack_portrait: {
      ...Object.fromEntries(["stack_top", "stack_mid", "stack_bottom"].map((s, i) => [s, { x: 0, y: i * (stack.h + gy), w: stack.a, h: stack.h }])),
      main_portrait: { x: stack.a + gx, y: 0, w: 1 - stack.a - gx, h: 1 },
    },
  };
  expected.portrait_diptych = { left_portrait: expected.collage_2_horizontal!.left!, right_portrait: expected.collage_2_horizontal!.right! };
  expected.portrait_triptych = expected.collage_3_row!;

  it.each(Object.keys(expected))("%s follows its formula", (id) => {
    const rects = pageSlotRects(id, gap);
    expect([...rects.keys()]).toEqual(Object.keys(expected[id]!));
    for (const [slot, r] of Object.entries(expected[id]!)) expectRect(rects.get(slot), r);
  });

  it.each(catalogue.pages.filter((t) => /^(rows|cols)_/.test(t.id)).map((t) => t.id))("grid %s follows its formula", (id) => {
    const [kind, ...counts] = id.split("_");
    const lines = counts.map(Number);
    const lineGap = kind === "rows" ? gy : gx;
    const cellGap = kind === "rows" ? gx : gy;
    const lineSize = (1 - (lines.length - 1) * lineGap) / lines.length;
    const cells: Rect[] = lines.flatMap((k, d) => {
      const p = (1 - (k - 1) * cellGap) / k;
      return Array.from({ length: k }, (_, j) => ({ x: j * (p + cellGap), y: d * (lineSize + lineGap), w: p, h: lineSize }));
    });
    const rects = [...pageSlotRects(id, gap).values()];
    cells.forEach((c, i) => expectRect(rects[i], kind === "rows" ? c : { x: c.y, y: c.x, w: c.h, h: c.w }));
  });

  it("span_3_6: hero centre 0.375 on the left page, six right cells in two columns", () => {
    const spread = spanningSpreadRects({ key: "span_3_6", left: 3, right: 6, heroFrom: 0.19, heroTo: 0.56 }, gap);
    const l = gx / 2;
    const rightW = (1 - (0.56 + l) - l) / 2;
    const rowH = (1 - 2 * gy) / 3;
    expectRect(spread.get("hero"), { x: 0.19, y: 0, w: 0.37, h: 1 });
    expectRect(spread.get("l3"), { x: 0, y: 2 * (rowH + gy), w: 0.19 - l, h: rowH });
    expectRect(spread.get("r4"), { x: 0.56 + l + rightW + l, y: rowH + gy, w: rightW, h: rowH });
    // In page fractions: the hero runs over the fold from the left page.
    expectRect(pageSlotRect("span_3_6_left", "hero", gap), { x: 0.38, y: 0, w: 0.74, h: 1 });
    expectRect(pageSlotRect("span_3_6_right", "r1", gap), { x: (0.56 + l - 0.5) * 2, y: 0, w: 2 * rightW, h: rowH });
  });

  it("gives the whole page for a slot the template lacks or an unknown template", () => {
    expectRect(pageSlotRect("collage_2_vertical", "left", gap), { x: 0, y: 0, w: 1, h: 1 });
    expectRect(pageSlotRect("no_such_template", "main", gap), { x: 0, y: 0, w: 1, h: 1 });
    expectRect(coverSlotRect("cover_matted", "main"), { x: 0.08, y: 0.08, w: 0.84, h: 0.84 });
    expectRect(coverSlotRect("cover_full_bleed", "other"), { x: 0, y: 0, w: 1, h: 1 });
  });

  it("lays legacy spread layouts over the whole spread with their fixed gap", () => {
    const g = 0.006;
    expectRect(legacySpreadRects("2_photo").get("right"), { x: (1 - g) / 2 + g, y: 0, w: (1 - g) / 2, h: 1 });
    expectRect(legacySpreadRects("vertical_collage").get("bottom"), { x: 0, y: (1 - g) / 2 + g, w: 1, h: (1 - g) / 2 });
    expectRect(legacySpreadRects("3_photo").get("center"), { x: (1 - 2 * g) / 3 + g, y: 0, w: (1 - 2 * g) / 3, h: 1 });
    expectRect(legacySpreadRects("4_photo").get("bottom_right"), { x: (1 - g) / 2 + g, y: (1 - g) / 2 + g, w: (1 - g) / 2, h: (1 - g) / 2 });
    expect(legacySpreadRects("custom").size).toBe(0);
  });
});

describe("every catalogue template is well formed", () => {
  const cases = catalogue.pages.flatMap((t) => GAPS.map((g) => [t.id, g] as const));

  it.each(cases)("%s with gap %j", (id, g) => {
    const t = pageTemplate(id)!;
    const { x: gx, y: gy } = gapXY(g);
    if (t.kind === "spanning") {
      // On the spread: only the hero crosses the fold; each grid stays on its page, clear of the hero.
      const spread = spanningSpreadRects(t.family, g);
      const hero = spread.get("hero")!;
      expect(hero.x < 0.5 && hero.x + hero.w > 0.5).toBe(true);
      for (const [slot, r] of spread) {
        if (slot === "hero") continue;
        expect(inside(r, slot.startsWith("l") ? 0 : 0.5, slot.startsWith("l") ? 0.5 : 1), slot).toBe(true);
        expect(separatedBy(r, hero, gx / 2, Infinity), `${slot} clear of the hero`).toBe(true);
      }
      const grid = [...spread].filter(([s]) => s !== "hero").map(([, r]) => r);
      grid.forEach((a, i) => grid.slice(i + 1).forEach((b) => expect(separatedBy(a, b, gx / 2, gy)).toBe(true)));
      return;
    }
    const rects = [...pageSlotRects(id, g).values()];
    expect(rects).toHaveLength(t.capacity);
    for (const r of rects) expect(inside(r), JSON.stringify(r)).toBe(true);
    rects.forEach((a, i) =>
      rects.slice(i + 1).forEach((b) => {
        expect(overlap(a, b)).toBe(false);
        expect(separatedBy(a, b, gx, gy)).toBe(true);
      }),
    );
    // Without a gap the frames of a full-bleed template tile the page.
    if (g === 0 && id !== "single_matted") expect(rects.reduce((s, r) => s + r.w * r.h, 0)).toBeCloseTo(1, 12);
  });
});

describe("catalogue reader", () => {
  const file = () =>
    structuredClone(catalogueFile) as unknown as Record<string, unknown> & {
      page_templates: Record<string, unknown>[];
      legacy_spread_layouts: Record<string, unknown>[];
    };
  const broken: [string, (f: ReturnType<typeof file>) => void, RegExp][] = [
    ["a template without an id", (f) => delete f.page_templates[0]!.id, /page_templates\[0\]\.id/],
    ["an unknown fit", (f) => (f.page_templates[1]!.fit = "stretch"), /single_matted\.fit/],
    ["a repeated slot", (f) => (f.page_templates[2]!.layout = { cols: [{ slot: "a" }, { slot: "a" }] }), /repeats a slot/],
    ["weights that do not match the parts", (f) => (f.page_templates[2]!.layout = { cols: [{ slot: "a" }, { slot: "b" }], weights: [1] }), /weights/],
    ["an empty split", (f) => (f.page_templates[2]!.layout = { rows: [] }), /is empty/],
    ["a node of no kind", (f) => (f.page_templates[2]!.layout = { box: 1 }), /expected 'slot', 'rows' or 'cols'/],
    ["a rect of three numbers", (f) => (f.page_templates[1]!.layout = { slot: "main", rect: [0, 0, 1] }), /rect/],
    ["a template defined twice", (f) => f.page_templates.push(f.page_templates[0]!), /single_full_bleed: defined twice/],
    ["a legacy layout with one page", (f) => (f.legacy_spread_layouts[0]!.pages = ["single_full_bleed"]), /full_bleed\.pages/],
    ["a spanning family without its hero end", (f) => delete (f.spanning_heroes as { families: Record<string, unknown>[] }).families[0]!.hero_to, /hero_to/],
  ];
  it.each(broken)("refuses %s", (_, breakIt, message) => {
    const f = file();
    breakIt(f);
    expect(() => readCatalogue(f)).toThrow(message);
  });

  it("reads the shipped file", () => {
    expect(readCatalogue(catalogueFile)).toEqual(catalogue);
  });
});
