// Which views of the grid a gallery offers, the one shown, and the files in it.
import type { Gallery, GalleryFile } from "../../service/endpoints/galleries";
import { clientHasPicked, hasFinals, pickTest } from "../../service/galleryPicks";

export type GridView = "all" | "selected" | "edited";

export interface ViewChoice {
  views: { value: GridView; label: string }[];
  initial: GridView;
}

export function viewsOf(g: Gallery): ViewChoice {
  const finished = g.selection_status === "edited" || g.selection_status === "delivered";
  if ((g.files?.length ?? 0) === 0) return { views: [], initial: finished || hasFinals(g) ? "edited" : "all" };
  if (finished) {
    return {
      views: [
        { value: "all", label: "All" },
        { value: "selected", label: "Selected" },
        { value: "edited", label: "Edited" },
      ],
      initial: "edited",
    };
  }
  return {
    views: [
      { value: "all", label: "All photos" },
      { value: "selected", label: "Selection" },
    ],
    initial: clientHasPicked(g) ? "selected" : "all",
  };
}

/** The view shown: the chosen one when the gallery offers it, else the first offered. */
export function shownView(choice: ViewChoice, wanted: GridView | null): GridView {
  if (choice.views.length === 0) return choice.initial;
  const want = wanted ?? choice.initial;
  return choice.views.some((v) => v.value === want) ? want : (choice.views[0]?.value ?? "all");
}

export function viewFiles(g: Gallery, view: GridView): GalleryFile[] {
  if (view === "edited") return g.edited_files ?? [];
  const files = g.files ?? [];
  if (view === "selected") {
    const picked = pickTest(g);
    return files.filter(picked);
  }
  return files;
}
