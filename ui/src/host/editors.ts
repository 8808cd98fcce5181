// Typed calls of the host's photo editor commands.
import { invoke } from "./bridge";

export type EditorId = "capture-one" | "photoshop" | "lightroom";

export const EDITORS: readonly { id: EditorId; name: string; command: string }[] = [
  { id: "capture-one", name: "Capture One", command: "open_paths_in_capture_one" },
  { id: "photoshop", name: "Photoshop", command: "open_paths_in_photoshop" },
  { id: "lightroom", name: "Lightroom Classic", command: "open_paths_in_lightroom" },
];

/** Starts the editor with the photos (Lightroom into the catalog when one is given); the host's launch text. */
export async function openInEditor(id: EditorId, paths: string[], catalog?: string): Promise<string> {
  const editor = EDITORS.find((e) => e.id === id);
  if (!editor) throw new Error(`Unknown editor '${id}'`);
  const out = await invoke(editor.command, id === "lightroom" && catalog ? { paths, catalog } : { paths });
  return typeof out === "string" ? out : "";
}

/** The chosen Lightroom catalog file; null when the dialog was cancelled. */
export async function chooseLightroomCatalog(): Promise<string | null> {
  const path = await invoke("open_lrcat_file_dialog", {});
  return typeof path === "string" && path !== "" ? path : null;
}
