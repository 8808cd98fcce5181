// Where each slot of a template lies: page templates in page fractions, spanning heroes worked
// out on the spread and brought back to their page, covers on the cover board, legacy layouts
// on the whole spread.
import { catalogue, coverTemplate, legacySpreadLayout, pageTemplate, type LayoutNode, type Side, type SpanFamily } from "./catalogue";
import { resolveGap, type Gap } from "./gap";
import { WHOLE, type Rect } from "./rect";

/** Page origin on the spread: the left page starts at 0, the right one at the fold. */
export const pageOrigin = (side: Side): number => (side === "left" ? 0 : 0.5);

function place(node: LayoutNode, box: Rect, gx: number, gy: number, out: Map<string, Rect>): void {
  if ("slot" in node) {
    const r = node.rect;
    out.set(node.slot, r ? { x: box.x + r.x * box.w, y: box.y + r.y * box.h, w: r.w * box.w, h: r.h * box.h } : box);
    return;
  }
  const alongX = "cols" in node;
  const parts = alongX ? node.cols : node.rows;
  const gap = alongX ? gx : gy;
  const start = alongX ? box.x : box.y;
  const extent = alongX ? box.w : box.h;
  const weights = node.weights ?? parts.map(() => 1);
  const total = weights.reduce((a, b) => a + b, 0);
  const avail = extent - (parts.length - 1) * gap;
  let pos = start;
  parts.forEach((part, i) => {
    const size = (avail * (weights[i] ?? 1)) / total;
    place(part, alongX ? { ...box, x: pos, w: size } : { ...box, y: pos, h: size }, gx, gy, out);
    pos += size + gap;
  });
}

export function layoutRects(node: LayoutNode, gx: number, gy: number, box: Rect = WHOLE): Map<string, Rect> {
  const out = new Map<string, Rect>();
  place(node, box, gx, gy, out);
  return out;
}

/** Spread rectangles of a spanning-hero family: the hero across the fold, grids either side. */
export function spanningSpreadRects(family: SpanFamily, gap?: Gap): Map<string, Rect> {
  const { x: gx, y: gy } = resolveGap(gap);
  const l = gx / 2;
  const out = new Map<string, Rect>([["hero", { x: family.heroFrom, y: 0, w: family.heroTo - family.heroFrom, h: 1 }]]);
  const grid = (prefix: string, count: number, from: number, to: number) => {
    const columns = count > 3 ? 2 : 1;
    const rows = Math.ceil(count / columns);
    const w = (to - from - (columns - 1) * l) / columns;
    const h = (1 - (rows - 1) * gy) / rows;
    for (let i = 0; i < count; i++) {
      out.set(`${prefix}${i + 1}`, { x: from + (i % columns) * (w + l), y: Math.floor(i / columns) * (h + gy), w, h });
    }
  };
  grid("l", family.left, 0, family.heroFrom - l);
  grid("r", family.right, family.heroTo + l, 1);
  return out;
}

/** Spread rectangle → the page's own fractions (x may fall outside 0 … 1 for a spanning hero). */
export function toPageRect(r: Rect, side: Side): Rect {
  return { x: (r.x - pageOrigin(side)) * 2, y: r.y, w: r.w * 2, h: r.h };
}

/** Page rectangles of every slot of a page template, in slot order; unknown templates give none. */
export function pageSlotRects(templateId: string, gap?: Gap): Map<string, Rect> {
  const t = pageTemplate(templateId);
  if (!t) return new Map<string, Rect>();
  const g = resolveGap(gap);
  if (t.kind !== "spanning") return layoutRects(t.layout, g.x, g.y);
  const spread = spanningSpreadRects(t.family, gap);
  return new Map(t.slots.map((slot) => [slot, toPageRect(spread.get(slot) ?? WHOLE, t.side)]));
}

/** A slot's page rectangle; a slot the template lacks (or an unknown template) is the whole page. */
export function pageSlotRect(templateId: string, slot: string, gap?: Gap): Rect {
  return pageSlotRects(templateId, gap).get(slot) ?? WHOLE;
}

/** A cover slot on the cover board. */
export function coverSlotRect(templateId: string, slot: string): Rect {
  const t = coverTemplate(templateId);
  return (t && layoutRects(t.layout, 0, 0).get(slot)) ?? WHOLE;
}

/** Frames of a legacy spread layout on the whole spread, in slot order ("custom" has none). */
export function legacySpreadRects(id: string): Map<string, Rect> {
  const layout = legacySpreadLayout(id)?.layout;
  return layout ? layoutRects(layout, catalogue.legacyGap, catalogue.legacyGap) : new Map<string, Rect>();
}
