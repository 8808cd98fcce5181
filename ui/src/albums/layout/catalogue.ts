// The template catalogue: page, cover and legacy spread layouts read from the shared data file
// that the studio service reads too, so template ids and slot names agree on the wire.
import catalogueFile from "../../../../assets/album-templates.json";
import type { Rect } from "./rect";

export type Side = "left" | "right";
export type Fit = "fill" | "fit";

/** A box split into rows or columns (with the gap between parts), or one slot filling it. */
export type LayoutNode = { slot: string; rect?: Rect } | { rows: LayoutNode[]; weights?: number[] } | { cols: LayoutNode[]; weights?: number[] };

export interface SpanFamily {
  key: string;
  left: number;
  right: number;
  heroFrom: number;
  heroTo: number;
}

interface TemplateBase {
  id: string;
  label: string;
  slots: readonly string[];
  capacity: number;
  best_for?: string;
  fit: Fit;
}

export type PageTemplate = TemplateBase & ({ kind: "page" | "whole_spread"; layout: LayoutNode } | { kind: "spanning"; family: SpanFamily; side: Side });

export type CoverTemplate = TemplateBase & { layout: LayoutNode };

export interface LegacySpreadLayout {
  id: string;
  /** Whole-spread layout; absent for "custom". */
  layout?: LayoutNode;
  slots: readonly string[];
  pages: readonly [string, string];
}

export interface Catalogue {
  defaultGap: number;
  legacyGap: number;
  heroSlots: readonly string[];
  covers: readonly CoverTemplate[];
  pages: readonly PageTemplate[];
  legacy: readonly LegacySpreadLayout[];
}

class CatalogueError extends Error {
  constructor(where: string, what: string) {
    super(`album templates: ${where}: ${what}`);
  }
}

type Json = Record<string, unknown>;

function obj(v: unknown, where: string): Json {
  if (typeof v !== "object" || v === null || Array.isArray(v)) throw new CatalogueError(where, "expected an object");
  return v as Json;
}
function str(v: unknown, where: string): string {
  if (typeof v !== "string" || v === "") throw new CatalogueError(where, "expected a non-empty string");
  return v;
}
function num(v: unknown, where: string): number {
  if (typeof v !== "number" || !Number.isFinite(v)) throw new CatalogueError(where, "expected a number");
  return v;
}
function list(v: unknown, where: string): unknown[] {
  if (!Array.isArray(v)) throw new CatalogueError(where, "expected a list");
  return v;
}
const optStr = (v: unknown, where: string) => (v === undefined ? undefined : str(v, where));

function readNode(v: unknown, where: string): LayoutNode {
  const o = obj(v, where);
  if ("slot" in o) {
    const slot = str(o.slot, `${where}.slot`);
    if (o.rect === undefined) return { slot };
    const r = list(o.rect, `${where}.rect`).map((n, i) => num(n, `${where}.rect[${i}]`));
    if (r.length !== 4) throw new CatalogueError(`${where}.rect`, "expected x, y, w, h");
    const [x = 0, y = 0, w = 0, h = 0] = r;
    return { slot, rect: { x, y, w, h } };
  }
  const axis = "rows" in o ? "rows" : "cols" in o ? "cols" : null;
  if (!axis) throw new CatalogueError(where, "expected 'slot', 'rows' or 'cols'");
  const parts = list(o[axis], `${where}.${axis}`).map((p, i) => readNode(p, `${where}.${axis}[${i}]`));
  if (parts.length === 0) throw new CatalogueError(`${where}.${axis}`, "is empty");
  let weights: number[] | undefined;
  if (o.weights !== undefined) {
    weights = list(o.weights, `${where}.weights`).map((n, i) => num(n, `${where}.weights[${i}]`));
    if (weights.length !== parts.length || weights.some((w) => w <= 0)) {
      throw new CatalogueError(`${where}.weights`, "needs one positive weight per part");
    }
  }
  return axis === "rows" ? { rows: parts, ...(weights && { weights }) } : { cols: parts, ...(weights && { weights }) };
}

/** Slot names of a layout in reading order (depth first). */
export function slotsOf(node: LayoutNode): string[] {
  if ("slot" in node) return [node.slot];
  return ("rows" in node ? node.rows : node.cols).flatMap(slotsOf);
}

function readTemplate(v: unknown, where: string) {
  const o = obj(v, where);
  const id = str(o.id, `${where}.id`);
  const layout = readNode(o.layout, `${id}.layout`);
  const slots = slotsOf(layout);
  if (new Set(slots).size !== slots.length) throw new CatalogueError(id, "repeats a slot name");
  const fit = o.fit === undefined ? "fill" : str(o.fit, `${id}.fit`);
  if (fit !== "fill" && fit !== "fit") throw new CatalogueError(`${id}.fit`, "expected 'fill' or 'fit'");
  const best_for = optStr(o.best_for, `${id}.best_for`);
  const base: TemplateBase = { id, label: str(o.label, `${id}.label`), slots, capacity: slots.length, fit, ...(best_for && { best_for }) };
  return { base, layout, wholeSpread: o.whole_spread === true };
}

const gridSlots = (prefix: string, n: number) => Array.from({ length: n }, (_, i) => `${prefix}${i + 1}`);

function spanningTemplates(v: unknown): PageTemplate[] {
  const o = obj(v, "spanning_heroes");
  const label = { left: str(o.label_left, "spanning_heroes.label_left"), right: str(o.label_right, "spanning_heroes.label_right") };
  const best_for = str(o.best_for, "spanning_heroes.best_for");
  return list(o.families, "spanning_heroes.families").flatMap((f, i): PageTemplate[] => {
    const where = `spanning_heroes.families[${i}]`;
    const r = obj(f, where);
    const family: SpanFamily = {
      key: str(r.key, `${where}.key`),
      left: num(r.left, `${where}.left`),
      right: num(r.right, `${where}.right`),
      heroFrom: num(r.hero_from, `${where}.hero_from`),
      heroTo: num(r.hero_to, `${where}.hero_to`),
    };
    // The hero belongs to the page that holds its centre.
    const heroSide: Side = (family.heroFrom + family.heroTo) / 2 < 0.5 ? "left" : "right";
    return (["left", "right"] as const).map((side) => {
      const grid = side === "left" ? gridSlots("l", family.left) : gridSlots("r", family.right);
      const slots = side === heroSide ? ["hero", ...grid] : grid;
      return { id: `${family.key}_${side}`, label: label[side], slots, capacity: slots.length, best_for, fit: "fill", kind: "spanning", family, side };
    });
  });
}

export function readCatalogue(file: unknown): Catalogue {
  const o = obj(file, "catalogue");
  const covers = list(o.cover_templates, "cover_templates").map((c, i) => {
    const { base, layout } = readTemplate(c, `cover_templates[${i}]`);
    return { ...base, layout };
  });
  const pages: PageTemplate[] = list(o.page_templates, "page_templates").map((p, i) => {
    const { base, layout, wholeSpread } = readTemplate(p, `page_templates[${i}]`);
    return { ...base, kind: wholeSpread ? "whole_spread" : "page", layout };
  });
  pages.push(...spanningTemplates(o.spanning_heroes));
  const legacy = list(o.legacy_spread_layouts, "legacy_spread_layouts").map((l, i): LegacySpreadLayout => {
    const where = `legacy_spread_layouts[${i}]`;
    const r = obj(l, where);
    const id = str(r.id, `${where}.id`);
    const layout = r.layout === undefined ? undefined : readNode(r.layout, `${id}.layout`);
    const pair = list(r.pages, `${id}.pages`).map((p, k) => str(p, `${id}.pages[${k}]`));
    const [left, right] = pair;
    if (pair.length !== 2 || !left || !right) throw new CatalogueError(`${id}.pages`, "expected a left and a right page template");
    return { id, slots: layout ? slotsOf(layout) : [], pages: [left, right], ...(layout && { layout }) };
  });
  const ids = [...covers, ...pages, ...legacy].map((t) => t.id);
  const repeated = ids.find((id, i) => ids.indexOf(id) !== i);
  if (repeated) throw new CatalogueError(repeated, "defined twice");
  return {
    defaultGap: num(o.default_gap, "default_gap"),
    legacyGap: num(o.legacy_gap, "legacy_gap"),
    heroSlots: list(o.hero_slots, "hero_slots").map((s, i) => str(s, `hero_slots[${i}]`)),
    covers,
    pages,
    legacy,
  };
}

export const catalogue: Catalogue = readCatalogue(catalogueFile);

const byId = <T extends { id: string }>(items: readonly T[]) => new Map(items.map((t) => [t.id, t]));
const pagesById = byId(catalogue.pages);
const coversById = byId(catalogue.covers);
const legacyById = byId(catalogue.legacy);

export const PANORAMA = "panorama_spread";
export const SINGLE_FULL_BLEED = "single_full_bleed";
export const SINGLE_MATTED = "single_matted";

export const pageTemplate = (id: string): PageTemplate | undefined => pagesById.get(id);
export const coverTemplate = (id: string): CoverTemplate | undefined => coversById.get(id);
export const legacySpreadLayout = (id: string): LegacySpreadLayout | undefined => legacyById.get(id);

export const isSpanningTemplate = (id: string): boolean => pagesById.get(id)?.kind === "spanning";

/** How a photo sits in a frame of this page or cover template: "fit" shows it whole. */
export const fitFor = (templateId: string): Fit => (pagesById.get(templateId) ?? coversById.get(templateId))?.fit ?? "fill";

export const roleForSlot = (slot: string): "hero" | "standard" => (catalogue.heroSlots.includes(slot) ? "hero" : "standard");

/** The spread layout that older documents used for n photos. */
export function legacyLayoutFor(photoCount: number, preferSpreads: boolean): string {
  if (photoCount >= 4) return "4_photo";
  if (photoCount === 3) return "3_photo";
  if (photoCount === 2) return preferSpreads ? "2_photo" : "1_photo";
  return "full_bleed";
}

/** The left and right page templates that replace a legacy spread layout. */
export function legacyPageTemplates(id: string): readonly [string, string] {
  return legacyById.get(id)?.pages ?? [SINGLE_FULL_BLEED, SINGLE_FULL_BLEED];
}
