import type { PaneRoute } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { pane } from "../navigation/routes";
import { SettingsPane, StudioSettings } from "../panes";
import { GalleryDefaultsPane } from "../../galleries/defaults/GalleryDefaultsPane";
import { PaymentSettingsPane } from "../../studio/money/settings/PaymentSettingsPane";
import { TaxSettingsPane } from "../../studio/money/settings/TaxSettingsPane";
import "../../studio/money/money.css";

export default function SettingsScreen({ route }: { route: PaneRoute }) {
  const { navigate } = useNavigation();
  if (route.id === "studio") return <StudioSettings onOpen={(id) => navigate(pane(id))} />;
  const back = () => navigate(pane("studio"));
  if (route.id === "gallery")
    return (
      <SettingsPane id="gallery" onBack={back}>
        <GalleryDefaultsPane />
      </SettingsPane>
    );
  if (route.id === "payouts")
    return (
      <SettingsPane id="payouts" onBack={back}>
        <PaymentSettingsPane />
      </SettingsPane>
    );
  if (route.id === "ratecard")
    return (
      <SettingsPane id="ratecard" onBack={back}>
        <TaxSettingsPane />
      </SettingsPane>
    );
  return <SettingsPane id={route.id} onBack={back} />;
}
