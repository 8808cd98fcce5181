// The main area: each section's screen is its own chunk, loaded when first opened.
import { Suspense, lazy, type ComponentType, type LazyExoticComponent } from "react";
import { LoadingState } from "../../components/states";
import type { PaneRoute, RouteTo } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import type { SectionId } from "../sections";

type Screens = { [K in SectionId]: LazyExoticComponent<ComponentType<{ route: RouteTo<K> }>> };

/**
 * A screen's chunk, loaded on first use. A performance mark "screen-loaded:{name}" records
 * when it arrived, for start-up measurements and for checking that nothing loads early.
 */
function screen<P>(name: string, load: () => Promise<{ default: ComponentType<P> }>): LazyExoticComponent<ComponentType<P>> {
  return lazy(async () => {
    const module = await load();
    performance.mark(`screen-loaded:${name}`);
    return module;
  });
}

const SCREENS: Screens = {
  home: screen("home", () => import("../screens/HomeScreen")),
  selections: screen("selections", () => import("../screens/GalleriesScreen")),
  collaboration: screen("collaboration", () => import("../screens/BookingsScreen")),
  timesheet: screen("timesheet", () => import("../screens/TimesheetScreen")),
  clients: screen("clients", () => import("../screens/PeopleScreen")),
  money: screen("money", () => import("../screens/MoneyScreen")),
  expenses: screen("expenses", () => import("../screens/ExpensesScreen")),
  album: screen("album", () => import("../screens/AlbumScreen")),
};
const Settings = screen<{ route: PaneRoute }>("settings", () => import("../screens/SettingsScreen"));

export function SectionOutlet() {
  const { route } = useNavigation();
  // The table pairs each section with the screen for its own route type.
  const Screen = route.kind === "section" ? (SCREENS[route.id] as ComponentType<{ route: typeof route }>) : null;
  return (
    <main className="content">
      <Suspense fallback={<LoadingState />}>
        {Screen && route.kind === "section" ? <Screen route={route} /> : route.kind === "pane" ? <Settings route={route} /> : null}
      </Suspense>
    </main>
  );
}
