import { describe, expect, it } from "vitest";
import { resolveTheme } from "../src/lib/theme";
import script from "../public/theme-init.js?raw";

function runEntryScript(stored: string | null, prefersLight: boolean): string | null {
  if (stored === null) localStorage.removeItem("pelgo_theme");
  else localStorage.setItem("pelgo_theme", stored);
  window.matchMedia = ((q: string) => ({ matches: q.includes("light") ? prefersLight : !prefersLight })) as typeof window.matchMedia;
  document.documentElement.removeAttribute("data-theme");
  // The entry page runs this file as a classic script; so does the test.
  // eslint-disable-next-line @typescript-eslint/no-implied-eval, @typescript-eslint/no-unsafe-call
  new Function(script)();
  return document.documentElement.getAttribute("data-theme");
}

describe("theme before paint", () => {
  it.each([
    ["dark", false, "dark"],
    ["dark", true, "dark"],
    ["light", false, "light"],
    ["system", false, "dark"],
    ["system", true, "light"],
    [null, false, "light"],
    ["bogus", false, "light"],
  ] as const)("stored %s, system prefers light %s → %s; the entry page agrees", (stored, light, expected) => {
    expect(resolveTheme(stored, light)).toBe(expected);
    expect(runEntryScript(stored, light)).toBe(expected);
  });
});
