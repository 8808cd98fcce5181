// The space between frames: one fraction for both axes, or separate horizontal and vertical
// page fractions plus the part kept free on each side of the fold ("spine").
import { catalogue } from "./catalogue";

export type Gap = number | { x: number; y: number; spine: number };

export interface ResolvedGap {
  x: number;
  y: number;
  spine: number;
}

export const DEFAULT_GAP = catalogue.defaultGap;

export function resolveGap(gap: Gap = DEFAULT_GAP): ResolvedGap {
  return typeof gap === "number" ? { x: gap, y: gap, spine: 0 } : gap;
}
