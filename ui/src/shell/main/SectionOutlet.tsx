// The main area: each section's screen is its own chunk, loaded when first opened.
import { Suspense, type ComponentType } from "react";
import { LoadingState } from "../../components/states";
import { useNavigation } from "../navigation/NavigationProvider";
import { SECTION_SCREENS, SETTINGS_SCREEN } from "./sectionScreens";

export function SectionOutlet() {
  const { route } = useNavigation();
  // The table pairs each section with the screen for its own route type.
  const Screen = route.kind === "section" ? (SECTION_SCREENS[route.id].Component as ComponentType<{ route: typeof route }>) : null;
  return (
    <main className="content">
      <Suspense fallback={<LoadingState />}>
        {Screen && route.kind === "section" ? <Screen route={route} /> : route.kind === "pane" ? <SETTINGS_SCREEN.Component route={route} /> : null}
      </Suspense>
    </main>
  );
}
