// The album editor window, when one is open.
import { events, windows } from "../../host";

export async function albumEditorOpen(): Promise<boolean> {
  return (await windows.labels().catch(() => [] as string[])).includes("album-editor");
}

/** Brings the album editor window to the front, restored when minimised. */
export async function raiseAlbumEditor(): Promise<void> {
  for (const action of ["unmaximize", "show", "focus"] as const) {
    await windows.action({ label: "album-editor", action }).catch(() => {});
  }
}

export async function focusAlbumInEditor(album: { albumId: string; spreadKey?: string; commentId?: string }): Promise<void> {
  await events.emit("album-editor:focus-request", album, "album-editor");
  await windows.action({ label: "album-editor", action: "focus" }).catch(() => {});
}
