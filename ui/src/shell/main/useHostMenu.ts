// The host's menu and tray commands in the main window.
import { useEffect } from "react";
import { listen } from "../../host";
import { GALLERIES_RELOAD_EVENT } from "../notifications/controller";
import { menuRoute, pane } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";

export function useHostMenu({ own, signOut, openPalette }: { own: boolean; signOut: () => void; openPalette: () => void }): void {
  const { navigate } = useNavigation();
  useEffect(() => {
    const stops = [
      listen("menu-preferences", () => own && navigate(pane("studio"))),
      listen("menu-sign-out", signOut),
      listen("menu-navigate", (p) => {
        const route = menuRoute(p);
        if (route) navigate(route);
      }),
      // The main window has nothing to reload: its data refresh on their own.
      listen("menu-reload", () => {}),
      listen("menu-command-palette", openPalette),
      listen("album-cover-set", () => window.dispatchEvent(new Event(GALLERIES_RELOAD_EVENT))),
    ];
    return () => stops.forEach((s) => s());
  }, [own, navigate, signOut, openPalette]);
}
