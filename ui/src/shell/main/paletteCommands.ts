// What the command palette offers: every shown section, then the actions.
import { MOD_PREFIX } from "../../lib/plural";
import type { PaletteCommand } from "../CommandPalette";
import { pane, section, type Route, type SectionId } from "../navigation/routes";
import { SECTIONS } from "../sections";
import { sectionShortcuts, shortcutHint } from "./shortcuts";

export interface PaletteActions {
  own: boolean;
  allowed: ReadonlySet<SectionId>;
  navigate: (route: Route) => void;
  focusAlbumEditor: () => void;
  openInbox: () => void;
  signOut: () => void;
}

export function paletteCommands({ own, allowed, navigate, focusAlbumEditor, openInbox, signOut }: PaletteActions): PaletteCommand[] {
  const keys = sectionShortcuts(allowed);
  const nav: PaletteCommand[] = SECTIONS.filter((s) => allowed.has(s.id)).map((s) => {
    const key = keys.get(s.id);
    return {
      id: s.id,
      label: s.label,
      group: "Navigate",
      icon: s.id,
      ...(key ? { hint: shortcutHint(key) } : {}),
      run: () => navigate(section(s.id)),
    };
  });
  const actions: PaletteCommand[] = [
    { id: "open-album", label: "Go to open album", group: "Actions", hint: `${MOD_PREFIX}Shift+A`, icon: "album", run: focusAlbumEditor },
    { id: "notifications", label: "Notifications", group: "Actions", icon: "bell", keywords: ["inbox"], run: openInbox },
    ...(own
      ? [
          {
            id: "settings",
            label: "Settings",
            group: "Actions" as const,
            hint: `${MOD_PREFIX},`,
            icon: "settings",
            keywords: ["preferences"],
            run: () => navigate(pane("studio")),
          },
        ]
      : []),
    { id: "sign-out", label: "Sign out", group: "Actions", icon: "signout", keywords: ["log out"], run: signOut },
  ];
  return [...nav, ...actions];
}
