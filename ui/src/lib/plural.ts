/** The "{s}" of the interface's texts: "s" unless the count is 1. */
export const s = (n: number): string => (n === 1 ? "" : "s");

export const MOD_PREFIX = typeof navigator !== "undefined" && /mac|iphone|ipad/i.test(navigator.platform) ? "⌘" : "Ctrl+";

export function badgeText(n: number): string {
  return n > 99 ? "99+" : String(n);
}
