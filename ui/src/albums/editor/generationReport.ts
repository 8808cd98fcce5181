// After a fresh generation: did the album come out much shorter than its page budget, or with
// empty pages? Each report is shown once; the keys of those seen are kept in local storage.
import { localKeys } from "../../service/keys";
import { localGet, localSet } from "../../service/store";
import { isPanorama } from "./recordFrames";
import type { ShownSpread } from "./albumSpreads";

export interface EmptyPage {
  spreadId: string;
  /** 1-based among the non-cover spreads. */
  spreadNumber: number;
  side: "left" | "right";
}

export interface GenerationReport {
  key: string;
  headline: string;
  pages: number;
  budget: number | undefined;
  emptyPages: EmptyPage[];
  placed: number;
  unplaced: number;
}

const SEEN_LIMIT = 51;

function emptyPages(spreads: readonly ShownSpread[]): EmptyPage[] {
  const out: EmptyPage[] = [];
  for (const s of spreads) {
    if (s.kind !== "spread") continue;
    const panorama = s.record !== undefined && isPanorama(s.record);
    for (const side of ["left", "right"] as const) {
      const filled = s.frames.some((f) => f.photoId && (panorama || f.side === side));
      if (!filled) out.push({ spreadId: s.id, spreadNumber: s.number, side });
    }
  }
  return out;
}

/**
 * The report for an album, or null when there is nothing to say: pages are two per non-cover
 * spread; a report needs a budget at least 4 pages above them, or an empty page.
 * `selected` are the selected, non-hidden photo ids.
 */
export function generationReport(
  albumId: string,
  spreads: readonly ShownSpread[],
  budget: number | undefined,
  selected: readonly string[],
): GenerationReport | null {
  const pages = 2 * spreads.filter((s) => s.kind === "spread").length;
  const empty = emptyPages(spreads);
  const short = budget !== undefined && budget - pages >= 4;
  if (!short && empty.length === 0) return null;
  const placedIds = new Set(spreads.flatMap((s) => s.frames.flatMap((f) => (f.photoId ? [f.photoId] : []))));
  const placed = selected.filter((id) => placedIds.has(id)).length;
  const headline = short ? `Your album came out at ${pages} pages, not ${budget}` : `Your album came out at ${pages} pages, ${empty.length} of them empty`;
  const key = [albumId, pages, budget ?? "", empty.map((p) => `${p.spreadNumber}${p.side[0]}`).join(".")].join("|");
  return { key, headline, pages, budget, emptyPages: empty, placed, unplaced: selected.length - placed };
}

function readSeen(): string[] {
  try {
    const v: unknown = JSON.parse(localGet(localKeys.albumGenerationReportsSeen) ?? "[]");
    return Array.isArray(v) ? v.filter((k): k is string => typeof k === "string") : [];
  } catch {
    return [];
  }
}

export const reportSeen = (key: string): boolean => readSeen().includes(key);

/** Adds a key to the seen list, keeping the last 51. */
export function withSeen(seen: readonly string[], key: string): string[] {
  return [...seen.filter((k) => k !== key), key].slice(-SEEN_LIMIT);
}

export function markReportSeen(key: string): void {
  localSet(localKeys.albumGenerationReportsSeen, JSON.stringify(withSeen(readSeen(), key)));
}
