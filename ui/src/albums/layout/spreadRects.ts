// From page slots to rectangles on the two-page spread and back, and the drawn aspect of a spread.
import { isSpanningTemplate, pageTemplate, type Side } from "./catalogue";
import { resolveGap, type Gap } from "./gap";
import { WHOLE, type Rect } from "./rect";
import { pageOrigin, pageSlotRect, toPageRect } from "./templateRects";

/** The panorama: one slot over both pages, kept in spread coordinates. */
const spansSpread = (templateId: string) => pageTemplate(templateId)?.kind === "whole_spread";

/**
 * A slot of a page template as a spread rectangle. With a spine gap, ordinary pages shrink away
 * from the fold; a spanning hero already leaves the fold to its hero.
 */
export function slotToSpread(templateId: string, slot: string, side: Side, gap?: Gap): Rect {
  if (spansSpread(templateId) && slot === "main") return { ...WHOLE };
  const r = pageSlotRect(templateId, slot, gap);
  const s = resolveGap(gap).spine;
  let { x, w } = r;
  if (s > 0 && !isSpanningTemplate(templateId)) {
    x = (side === "left" ? 0 : s) + r.x * (1 - s);
    w = r.w * (1 - s);
  }
  return { x: pageOrigin(side) + x * 0.5, y: r.y, w: w * 0.5, h: r.h };
}

/** A spread rectangle in its page's fractions, as the album record stores slot bounds. */
export function spreadToPage(r: Rect, side: Side, templateId: string): Rect {
  return spansSpread(templateId) ? { ...r } : toPageRect(r, side);
}

export interface PageSize {
  width_in: number;
  height_in: number;
}

export const pageAspect = (size: PageSize): number => size.width_in / size.height_in;

/** Width ÷ height at which a spread is drawn: the cover is one page, every other spread two. */
export const spreadAspect = (size: PageSize, isCover: boolean): number => (isCover ? 1 : 2) * pageAspect(size);
