// The theme rule that runs before the first paint; public/theme-init.js repeats it for the entry page.
export type ThemeChoice = "dark" | "light" | "system";
export type ResolvedTheme = "dark" | "light";

export const THEME_KEY = "pelgo_theme";

export function isThemeChoice(v: unknown): v is ThemeChoice {
  return v === "dark" || v === "light" || v === "system";
}

/** "system" is dark unless the system prefers light. */
export function resolveTheme(stored: string | null, systemPrefersLight: boolean): ResolvedTheme {
  if (stored === "dark") return "dark";
  if (stored === "system") return systemPrefersLight ? "light" : "dark";
  return "light";
}

export function nextTheme(t: ThemeChoice): ThemeChoice {
  return t === "dark" ? "light" : t === "light" ? "system" : "dark";
}
