// Each section's screen is its own chunk, loaded when first opened (or preloaded at start-up).
// A performance mark "screen-loaded:{name}" records when it arrived, for start-up measurements
// and for checking that nothing loads early.
import type { ComponentType } from "react";
import type { PaneRoute, RouteTo, SectionId } from "../navigation/routes";
import { preloadable, type Preloadable } from "../preloadable";

function screen<P extends object>(name: string, load: () => Promise<{ default: ComponentType<P> }>): Preloadable<P> {
  return preloadable(load, () => performance.mark(`screen-loaded:${name}`));
}

export const SECTION_SCREENS: { [K in SectionId]: Preloadable<{ route: RouteTo<K> }> } = {
  home: screen("home", () => import("../screens/HomeScreen")),
  selections: screen("selections", () => import("../screens/GalleriesScreen")),
  collaboration: screen("collaboration", () => import("../screens/BookingsScreen")),
  timesheet: screen("timesheet", () => import("../screens/TimesheetScreen")),
  clients: screen("clients", () => import("../screens/PeopleScreen")),
  money: screen("money", () => import("../screens/MoneyScreen")),
  expenses: screen("expenses", () => import("../screens/ExpensesScreen")),
  album: screen("album", () => import("../screens/AlbumScreen")),
};

export const SETTINGS_SCREEN = screen<{ route: PaneRoute }>("settings", () => import("../screens/SettingsScreen"));
