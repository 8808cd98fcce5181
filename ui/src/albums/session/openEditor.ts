// Opening the album editor window on a hand-over record.
import { windows } from "../../host";
import { albumHistoryUser } from "../../service/albumHistoryUser";
import { writeEditorSession } from "./editorSession";
import type { EditorSession } from "./types";

export const EDITOR_LABEL = "album-editor";

/** The editor's page, relative to the program's asset origin as every window's address is. */
export function editorUrl(sessionId: string): string {
  return `index.html#/album-editor?sessionId=${encodeURIComponent(sessionId)}`;
}

export const editorTitle = (name?: string): string => (name ? `Album — ${name}` : "Album Editor");

/** Opens the editor window on a session, replacing an editor window that is already open. */
export async function openAlbumEditor(sessionId: string, name?: string): Promise<void> {
  try {
    if ((await windows.labels()).includes(EDITOR_LABEL)) await windows.close(EDITOR_LABEL);
    await windows.create({
      label: EDITOR_LABEL,
      url: editorUrl(sessionId),
      title: editorTitle(name),
      width: 1280,
      height: 860,
      minWidth: 960,
      minHeight: 640,
    });
  } catch (e) {
    console.error("Failed to open album editor:", e);
    throw e;
  }
}

export type HandOverFields = Omit<EditorSession, "sessionId" | "userId" | "createdAt"> & { sessionId?: string };

/** Writes the hand-over record and opens the editor on it; answers the session id. */
export async function handOverToEditor(fields: HandOverFields): Promise<string> {
  const session: EditorSession = {
    ...fields,
    sessionId: fields.sessionId ?? crypto.randomUUID(),
    userId: albumHistoryUser(),
    createdAt: Date.now(),
  };
  await writeEditorSession(session);
  await openAlbumEditor(session.sessionId, fields.clientName || "Album");
  return session.sessionId;
}
