// The choices of the client gallery's design and what each one looks like.
import type { GalleryDesign } from "../../service/endpoints/galleries";

export interface ThemeColours {
  background: string;
  text: string;
  accent: string;
}

export interface Theme {
  id: string;
  label: string;
  colours: ThemeColours;
}

export const THEMES: readonly [Theme, ...Theme[]] = [
  { id: "pelgo", label: "Pelgo", colours: { background: "#FFFFFF", text: "#1A1A1A", accent: "#0C5F47" } },
  { id: "beachside-escape", label: "Beachside Escape", colours: { background: "#F3E7D3", text: "#0B2545", accent: "#2E5941" } },
  { id: "sunset-radiance", label: "Sunset Radiance", colours: { background: "#F5C97B", text: "#7A3B12", accent: "#D94F2B" } },
  { id: "lavender-dreams", label: "Lavender Dreams", colours: { background: "#E3DEF5", text: "#3B2A6B", accent: "#5B3E9E" } },
];

export const DEFAULT_THEME = THEMES[0];

type Choice<K extends string> = { value: K; label: string };
type Values<F extends keyof GalleryDesign> = NonNullable<GalleryDesign[F]>;

export const FONTS: readonly (Choice<Values<"font">> & { family: string })[] = [
  { value: "classic", label: "Classic", family: 'Georgia, "Times New Roman", serif' },
  { value: "elegant", label: "Elegant", family: 'Didot, "Bodoni MT", Georgia, serif' },
  { value: "editorial", label: "Editorial", family: 'Garamond, "Apple Garamond", "Times New Roman", serif' },
  { value: "modern", label: "Modern", family: "var(--font-sans, system-ui, sans-serif)" },
];

export const COVER_TEMPLATES: readonly Choice<Values<"cover_template">>[] = [
  { value: "classic", label: "Classic" },
  { value: "split", label: "Split" },
  { value: "label", label: "Label" },
  { value: "framed", label: "Framed" },
];

export const SPACINGS: readonly (Choice<Values<"spacing">> & { gap: number })[] = [
  { value: "compact", label: "Compact", gap: 6 },
  { value: "standard", label: "Standard", gap: 14 },
  { value: "spacious", label: "Spacious", gap: 24 },
];

export const ROUNDNESS: readonly (Choice<Values<"roundness">> & { radius: number })[] = [
  { value: "flat", label: "Flat", radius: 0 },
  { value: "rounded", label: "Rounded", radius: 8 },
  { value: "extra", label: "Extra", radius: 16 },
];

/** Columns on a wide, a large and a medium screen. */
export const THUMBNAIL_SIZES: readonly (Choice<Values<"thumbnail_size">> & { columns: readonly [number, number, number] })[] = [
  { value: "regular", label: "Regular", columns: [5, 4, 3] },
  { value: "large", label: "Large", columns: [4, 3, 2] },
];

/** The theme a gallery shows: its own, custom colours, or the first theme for anything unknown. */
export function themeColours(d: Pick<GalleryDesign, "color_theme" | "custom_colors">): ThemeColours {
  if (d.color_theme === "custom") return d.custom_colors ?? DEFAULT_THEME.colours;
  return (THEMES.find((t) => t.id === d.color_theme) ?? DEFAULT_THEME).colours;
}

export function activeThemeId(theme: string | null | undefined): string {
  if (theme === "custom") return "custom";
  return (THEMES.find((t) => t.id === theme) ?? DEFAULT_THEME).id;
}

const pick = <T extends { value: string }>(list: readonly [T, ...T[]] | readonly T[], v: string | undefined, fallback: T): T =>
  list.find((x) => x.value === v) ?? fallback;

export const fontFamily = (font: string | undefined) => pick(FONTS, font, FONTS[0] as (typeof FONTS)[number]).family;
export const gapOf = (spacing: string | undefined) => pick(SPACINGS, spacing, SPACINGS[1] as (typeof SPACINGS)[number]).gap;
export const radiusOf = (roundness: string | undefined) => pick(ROUNDNESS, roundness, ROUNDNESS[1] as (typeof ROUNDNESS)[number]).radius;
export const columnsOf = (size: string | undefined) => pick(THUMBNAIL_SIZES, size, THUMBNAIL_SIZES[0] as (typeof THUMBNAIL_SIZES)[number]).columns;

/** The cover title's size by its length. */
export function coverTitleSize(title: string): number {
  const n = [...title].length;
  if (n <= 12) return 60;
  if (n <= 18) return 50;
  if (n <= 24) return 40;
  if (n <= 32) return 32;
  return 24;
}

/** Colour with an opacity, for the header tint (94 %) and muted text (55 %). */
export function withAlpha(hex: string, alpha: number): string {
  const m = /^#?([0-9a-f]{6})$/i.exec(hex.trim());
  if (!m?.[1]) return hex;
  const n = parseInt(m[1], 16);
  return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${alpha})`;
}
