// The main window's keyboard: palette, open album, sections and settings, closing a gallery.
import { useEffect } from "react";
import { pane, section } from "../navigation/routes";
import { useNavigation } from "../navigation/NavigationProvider";
import { isTypingTarget, sectionShortcuts } from "./shortcuts";

export interface ShortcutActions {
  paletteOpen: boolean;
  togglePalette: () => void;
  focusAlbumEditor: () => void;
  own: boolean;
  /** Ctrl+1 opens Galleries and marks every new gallery viewed. */
  onGalleriesKey: () => void;
}

export function useShortcuts({ paletteOpen, togglePalette, focusAlbumEditor, own, onGalleriesKey }: ShortcutActions): void {
  const { route, navigate, allowed } = useNavigation();
  const galleryOpen = route.kind === "section" && route.id === "selections" && Boolean(route.galleryId);
  useEffect(() => {
    const keys = new Map([...sectionShortcuts(allowed)].map(([id, key]) => [key, id]));
    const onKey = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      // Escape closes the open gallery, unless a dialog, menu or the gallery itself used it.
      if (e.key === "Escape" && !mod && galleryOpen && !e.defaultPrevented && !paletteOpen && !isTypingTarget(e.target)) {
        navigate(section("selections"));
        return;
      }
      if (!mod) return;
      const key = e.key.toLowerCase();
      if (!e.shiftKey && key === "k") {
        e.preventDefault();
        togglePalette();
        return;
      }
      if (e.shiftKey && !e.altKey && key === "a") {
        e.preventDefault();
        focusAlbumEditor();
        return;
      }
      if (paletteOpen || isTypingTarget(e.target)) return;
      const id = keys.get(key);
      if (id === "selections") onGalleriesKey();
      if (id) navigate(section(id));
      else if (key === "," && own) navigate(pane("studio"));
      else return;
      e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [allowed, navigate, own, paletteOpen, togglePalette, focusAlbumEditor, onGalleriesKey, galleryOpen]);
}
