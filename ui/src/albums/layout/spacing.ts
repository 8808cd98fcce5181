// The album's spacing settings (between photos and at the fold) in inches or centimetres, and
// the gap they give the layout.
import { DEFAULT_GAP, type Gap } from "./gap";
import { clamp } from "./rect";

export interface SpacingSettings {
  /** Fraction of the page; used when no inch value is set. */
  spacing?: number;
  spacingIn?: number;
  spineGapIn?: number;
}

export interface PageInches {
  width_in: number;
  height_in: number;
}

export type SpacingUnit = "in" | "cm";

export const SPACING_PRESETS: readonly { id: string; label: string; inches: number }[] = [
  { id: "none", label: "None", inches: 0 },
  { id: "hairline", label: "Hairline", inches: 1 / 16 },
  { id: "small", label: "Small", inches: 3 / 16 },
  { id: "medium", label: "Medium", inches: 3 / 8 },
  { id: "large", label: "Large", inches: 5 / 8 },
];

const MAX_SPACING_IN = 2;
const CM_PER_INCH = 2.54;

/** Spacing and the gap at the fold are 0 … 2 inches, kept to a thousandth. */
export const clampSpacingInches = (inches: number): number => Math.round(clamp(inches, 0, MAX_SPACING_IN) * 1000) / 1000;

export function documentGap(settings: SpacingSettings, page: PageInches): Gap {
  const fraction = settings.spacing ?? DEFAULT_GAP;
  if (settings.spacingIn === undefined && settings.spineGapIn === undefined) return fraction;
  return {
    x: settings.spacingIn === undefined ? fraction : settings.spacingIn / page.width_in,
    y: settings.spacingIn === undefined ? fraction : settings.spacingIn / page.height_in,
    spine: (settings.spineGapIn ?? 0) / 2 / page.width_in,
  };
}

/** The spacing shown to the user, in inches. */
export const spacingInches = (settings: SpacingSettings, page: PageInches): number => settings.spacingIn ?? (settings.spacing ?? DEFAULT_GAP) * page.height_in;

/** Inches as shown in the chosen unit (centimetres to two decimals). */
export const showSpacing = (inches: number, unit: SpacingUnit): number => (unit === "cm" ? Math.round(inches * CM_PER_INCH * 100) / 100 : inches);

/** A typed spacing in inches; a negative or non-numeric entry keeps the current value. */
export function parseSpacing(text: string, unit: SpacingUnit, currentInches: number): number {
  const value = text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(value) || value < 0) return currentInches;
  return clampSpacingInches(unit === "cm" ? value / CM_PER_INCH : value);
}
