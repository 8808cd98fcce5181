// Section shortcuts: one table gives both the keys and the hints the palette shows.
import { MOD_PREFIX } from "../../lib/plural";
import type { SectionId } from "../navigation/routes";

/** Ctrl+digit for each shown section; Photo Album moves up to 3 when People is not shown. */
export function sectionShortcuts(allowed: ReadonlySet<SectionId>): Map<SectionId, string> {
  const slots: [SectionId, number][] = [
    ["selections", 1],
    ["collaboration", 2],
    ["clients", 3],
    ["money", 4],
    ["album", allowed.has("clients") ? 5 : 3],
    ["timesheet", 6],
    ["expenses", 7],
    ["home", 8],
  ];
  return new Map(slots.filter(([id]) => allowed.has(id)).map(([id, n]) => [id, String(n)]));
}

export const shortcutHint = (key: string) => `${MOD_PREFIX}${key}`;

export function isTypingTarget(t: EventTarget | null): boolean {
  if (!(t instanceof HTMLElement)) return false;
  return t.tagName === "INPUT" || t.tagName === "TEXTAREA" || t.tagName === "SELECT" || t.isContentEditable;
}
