import type { PaneRoute } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { pane } from "../navigation/routes";
import { SettingsPane, StudioSettings } from "../panes";

export default function SettingsScreen({ route }: { route: PaneRoute }) {
  const { navigate } = useNavigation();
  if (route.id === "studio") return <StudioSettings onOpen={(id) => navigate(pane(id))} />;
  return <SettingsPane id={route.id} onBack={() => navigate(pane("studio"))} />;
}
