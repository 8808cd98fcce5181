// Interface preferences kept in the store file and mirrored in local storage.
import { useEffect, useState } from "react";
import { localKeys, storeKeys, type StorageKey, type StoreKey } from "../service/keys";
import { storeGet, storeSet, localGet, localSet } from "../service/store";
import { isThemeChoice, resolveTheme, type ThemeChoice } from "../lib/theme";

export const SIDEBAR_EVENT = "sidebar:collapsed-changed";
export const FIGURES_EVENT = "money:figures-hidden-changed";
/** "1" shows the onboarding screens even to a studio that finished them (design review). */
export const onboardingForced = (): boolean => localGet(localKeys.forceOnboarding) === "1";

const prefersLightQuery = () => (typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: light)") : null);

let themeChoice: ThemeChoice = isThemeChoice(localGet(localKeys.theme)) ? (localGet(localKeys.theme) as ThemeChoice) : "light";
let stopSystemFollow: (() => void) | null = null;

function paint(choice: ThemeChoice): void {
  const q = prefersLightQuery();
  document.documentElement.setAttribute("data-theme", resolveTheme(choice, q?.matches ?? false));
}

export function currentTheme(): ThemeChoice {
  return themeChoice;
}

export function applyTheme(choice: ThemeChoice, persist = true): void {
  themeChoice = choice;
  paint(choice);
  stopSystemFollow?.();
  stopSystemFollow = null;
  const q = prefersLightQuery();
  if (choice === "system" && q) {
    const onChange = () => paint("system");
    q.addEventListener("change", onChange);
    stopSystemFollow = () => q.removeEventListener("change", onChange);
  }
  if (persist) {
    localSet(localKeys.theme, choice);
    void storeSet(storeKeys.theme, choice).catch(() => {});
  }
  window.dispatchEvent(new CustomEvent("theme:changed", { detail: choice }));
}

/** The store's value wins over local storage; then the theme is applied (and follows the system). */
export async function loadThemeFromStore(): Promise<void> {
  const stored = await storeGet(storeKeys.theme).catch(() => null);
  const choice = isThemeChoice(stored) ? stored : themeChoice;
  applyTheme(choice, false);
  localSet(localKeys.theme, choice);
}

function boolPref(key: StorageKey, stored: StoreKey<boolean>, eventName: string, fallback: boolean) {
  const read = (): boolean => {
    const v = localGet(key);
    return v === null ? fallback : v === "true";
  };
  const write = (value: boolean) => {
    localSet(key, String(value));
    void storeSet(stored, value).catch(() => {});
    window.dispatchEvent(new CustomEvent(eventName, { detail: value }));
  };
  const sync = async () => {
    const v = await storeGet(stored).catch(() => null);
    if (typeof v === "boolean" && v !== read()) {
      localSet(key, String(v));
      window.dispatchEvent(new CustomEvent(eventName, { detail: v }));
    }
  };
  const useValue = (): [boolean, (v: boolean) => void] => {
    const [value, setValue] = useState(read);
    useEffect(() => {
      const on = (e: Event) => setValue((e as CustomEvent<boolean>).detail);
      window.addEventListener(eventName, on);
      return () => window.removeEventListener(eventName, on);
    }, []);
    return [value, write];
  };
  return { read, write, sync, useValue };
}

export const sidebarCollapsed = boolPref(localKeys.sidebarCollapsed, storeKeys.sidebarCollapsed, SIDEBAR_EVENT, true);
export const moneyFiguresHidden = boolPref(localKeys.moneyFiguresHidden, storeKeys.moneyFiguresHidden, FIGURES_EVENT, false);

export function useTheme(): [ThemeChoice, (t: ThemeChoice) => void] {
  const [t, setT] = useState(themeChoice);
  useEffect(() => {
    const on = (e: Event) => setT((e as CustomEvent<ThemeChoice>).detail);
    window.addEventListener("theme:changed", on);
    return () => window.removeEventListener("theme:changed", on);
  }, []);
  return [t, applyTheme];
}
