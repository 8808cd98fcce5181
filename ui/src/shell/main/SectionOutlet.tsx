// The main area: each section's screen is its own chunk, loaded when first opened.
import { Suspense, lazy, type ComponentType, type LazyExoticComponent } from "react";
import { LoadingState } from "../../components/states";
import type { PaneRoute, RouteTo } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import type { SectionId } from "../sections";

type Screens = { [K in SectionId]: LazyExoticComponent<ComponentType<{ route: RouteTo<K> }>> };

const SCREENS: Screens = {
  home: lazy(() => import("../screens/HomeScreen")),
  selections: lazy(() => import("../screens/GalleriesScreen")),
  collaboration: lazy(() => import("../screens/BookingsScreen")),
  timesheet: lazy(() => import("../screens/TimesheetScreen")),
  clients: lazy(() => import("../screens/PeopleScreen")),
  money: lazy(() => import("../screens/MoneyScreen")),
  expenses: lazy(() => import("../screens/ExpensesScreen")),
  album: lazy(() => import("../screens/AlbumScreen")),
};
const Settings: LazyExoticComponent<ComponentType<{ route: PaneRoute }>> = lazy(() => import("../screens/SettingsScreen"));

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
