// The editor window's start: the hand-over record (re-read while the main window's write
// settles) and the album it carries.
import { setAlbumHistoryUser } from "../../service/albumHistoryUser";
import type { EditorDocument, EditorSession } from "../session";
import { readEditorSession } from "../session";

const READ_ATTEMPTS = 20;
const READ_PAUSE_MS = 100;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export interface OpenedAlbum {
  session: EditorSession;
  document: EditorDocument;
}

/** The session's document, else one made from its generation result. */
export function sessionDocument(session: EditorSession): EditorDocument | null {
  if (session.document) return session.document;
  const result = session.generateResponse;
  if (!result) return null;
  const title = result.album.title || (session.clientName ? `${session.clientName} — Album` : "Album");
  return { title, album: result.album, photos: result.photos, selectedPhotoIds: session.selectedPhotoIds };
}

/**
 * The session and its album, or null when there is no such session or it carries no album.
 * The album history this window writes is the session's user's.
 */
export async function loadEditorSession(sessionId: string): Promise<OpenedAlbum | null> {
  for (let attempt = 0; attempt < READ_ATTEMPTS; attempt++) {
    if (attempt > 0) await pause(READ_PAUSE_MS);
    const session = await readEditorSession(sessionId).catch(() => null);
    if (session) {
      setAlbumHistoryUser(session.userId);
      const document = sessionDocument(session);
      return document ? { session, document } : null;
    }
  }
  return null;
}
