// Album sizes and setups: the offered presets, a setup's dimensions, and when two setups are the same.
import type { AlbumSize } from "../../service/endpoints/albums";
import type { AlbumSetup } from "../session/types";

export const SIZE_PRESETS: readonly { id: string; label: string }[] = [
  { id: "8x8", label: "8×8″" },
  { id: "10x10", label: "10×10″" },
  { id: "12x12", label: "12×12″" },
  { id: "8x10", label: "8×10″" },
  { id: "8x12", label: "8×12″" },
  { id: "10x8", label: "10×8″" },
  { id: "11x14", label: "11×14″" },
  { id: "custom", label: "Custom" },
];

export const DEFAULT_PAGES = 20;
export const DEFAULT_OPENING_SPREADS = 3;
/** Custom dimensions closer than this are the same size. */
const SAME_SIZE_IN = 0.01;

/** "{width}x{height}" in inches. */
export function parsePreset(preset: string): { widthIn: number; heightIn: number } {
  const [w, h, ...rest] = preset.split("x");
  const widthIn = Number(w);
  const heightIn = Number(h);
  if (rest.length > 0 || !w || !h || !(widthIn > 0) || !(heightIn > 0)) throw new Error(`Invalid album preset: ${preset}`);
  return { widthIn, heightIn };
}

/** The setup's page size, with a preset expanded into its dimensions. */
export function setupDimensions(setup: Pick<AlbumSetup, "preset" | "customWidthIn" | "customHeightIn">): { widthIn: number; heightIn: number } {
  return setup.preset === "custom" ? { widthIn: setup.customWidthIn, heightIn: setup.customHeightIn } : parsePreset(setup.preset);
}

export function sameSetup(a: AlbumSetup, b: AlbumSetup): boolean {
  if (a.preset !== b.preset || a.maxPages !== b.maxPages || a.fileType !== b.fileType) return false;
  const da = setupDimensions(a);
  const db = setupDimensions(b);
  return Math.abs(da.widthIn - db.widthIn) < SAME_SIZE_IN && Math.abs(da.heightIn - db.heightIn) < SAME_SIZE_IN;
}

export function albumSize(setup: AlbumSetup): AlbumSize {
  const { widthIn, heightIn } = setupDimensions(setup);
  const orientation = widthIn === heightIn ? "square" : widthIn > heightIn ? "landscape" : "portrait";
  return { preset: setup.preset, width_in: widthIn, height_in: heightIn, orientation };
}

export function defaultSetup(preset = "12x12"): AlbumSetup {
  const { widthIn, heightIn } = parsePreset(preset === "custom" ? "12x12" : preset);
  return { preset, customWidthIn: widthIn, customHeightIn: heightIn, maxPages: DEFAULT_PAGES, preferSpreads: true, style: "classic", fileType: "edited" };
}

/** A custom setup for an album known only from its saved record: its size (else 12 × 12) and page budget (else 20). */
export function setupFromSavedAlbum(size: Partial<AlbumSize> | undefined, maxPages: number | undefined): AlbumSetup {
  return {
    ...defaultSetup("custom"),
    customWidthIn: size?.width_in && size.width_in > 0 ? size.width_in : 12,
    customHeightIn: size?.height_in && size.height_in > 0 ? size.height_in : 12,
    maxPages: maxPages && maxPages > 0 ? maxPages : DEFAULT_PAGES,
  };
}
