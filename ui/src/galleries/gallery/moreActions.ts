// The gallery's "More actions" menu: its items in their fixed order, each only when it applies.
import type { MenuEntry } from "../../components/Menu";

export interface MoreActionsInput {
  /** Present when the gallery has a client link. */
  copyLink?: () => void;
  openInBrowser?: () => void;
  /** Downloads, file selection, name copying, photo editors and originals folder, in their order. */
  proofing?: readonly MenuEntry[];
  activity?: () => void;
  notes?: { count: number; open: () => void };
  designer?: () => void;
  viewBooking?: () => void;
  rename?: () => void;
  /** Present when the caller may delete the gallery. */
  remove?: () => void;
}

export function notesLabel(count: number): string {
  return count > 0 ? `Client notes (${count > 9 ? "9+" : count})` : "Client notes";
}

export function moreActions(a: MoreActionsInput): MenuEntry[] {
  const items: (MenuEntry | null)[] = [
    a.copyLink ? { label: "Copy gallery link", onSelect: a.copyLink } : null,
    a.openInBrowser ? { label: "Open in browser", onSelect: a.openInBrowser } : null,
    ...(a.proofing ?? []),
    a.activity ? { label: "Activity", onSelect: a.activity } : null,
    a.notes ? { label: notesLabel(a.notes.count), onSelect: a.notes.open } : null,
    a.designer ? { label: "Gallery designer", onSelect: a.designer } : null,
    a.viewBooking ? { label: "View booking", onSelect: a.viewBooking } : null,
    a.rename ? { label: "Rename collection", onSelect: a.rename } : null,
    a.remove ? { label: "Delete Gallery", onSelect: a.remove, danger: true } : null,
  ];
  return items.filter((i): i is MenuEntry => i !== null);
}
