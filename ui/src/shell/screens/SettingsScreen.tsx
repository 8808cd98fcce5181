import type { PaneRoute } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { pane } from "../navigation/routes";
import { SettingsPane, StudioSettings } from "../panes";
import { GalleryDefaultsPane } from "../../galleries/defaults/GalleryDefaultsPane";

export default function SettingsScreen({ route }: { route: PaneRoute }) {
  const { navigate } = useNavigation();
  if (route.id === "studio") return <StudioSettings onOpen={(id) => navigate(pane(id))} />;
  const back = () => navigate(pane("studio"));
  if (route.id === "gallery") return <SettingsPane id="gallery" onBack={back}><GalleryDefaultsPane /></SettingsPane>;
  return <SettingsPane id={route.id} onBack={back} />;
}
