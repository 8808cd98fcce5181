// The album the window shows, its replacements with undo, and where each one is kept: the
// hand-over record (so the window reopens on it) and, when saved, the service's draft.
import { useCallback, useEffect, useRef, useState } from "react";
import { events } from "../../host";
import { saveAlbumDraft } from "../../service/endpoints/albums";
import { updateHistoryEntry } from "../history";
import { writeEditorSession, type EditorDocument, type EditorSession } from "../session";

const UNDO_LIMIT = 40;

/**
 * Saves the album: PUT as the service's draft, into the local history entry the window was
 * opened from (a failure there is only logged), then tells the other windows.
 */
export async function saveDocument(session: Pick<EditorSession, "bookingId" | "albumId" | "historyId">, doc: EditorDocument): Promise<void> {
  if (!session.albumId) throw new Error("This album has no album id");
  await saveAlbumDraft(session.bookingId, session.albumId, { album: doc.album, photos: doc.photos });
  if (session.historyId)
    await updateHistoryEntry(session.historyId, { document: doc }).catch((e: unknown) => console.error("[album-editor] history not updated", e));
  await events.emit("album-draft-saved", { bookingId: session.bookingId });
}

export function useAlbumDocument(session: EditorSession, initial: EditorDocument) {
  const [state, setState] = useState({ doc: initial, past: [] as EditorDocument[] });
  const first = useRef(initial);

  useEffect(() => {
    if (state.doc === first.current) return;
    writeEditorSession({ ...session, document: state.doc }).catch((e: unknown) => console.error("[album-editor] session not updated", e));
  }, [session, state.doc]);

  const replace = useCallback((next: EditorDocument, keepHistory: boolean) => {
    setState((s) => ({ doc: next, past: keepHistory ? [...s.past, s.doc].slice(-UNDO_LIMIT) : [] }));
  }, []);

  /** A fact about the album that is no edit of the user's (nothing to undo). */
  const record = useCallback((next: EditorDocument) => setState((s) => ({ ...s, doc: next })), []);

  /** Steps back one replacement; answers the album now shown, or null with nothing to undo. */
  const undo = useCallback((): EditorDocument | null => {
    const previous = state.past.at(-1);
    if (!previous) return null;
    setState({ doc: previous, past: state.past.slice(0, -1) });
    return previous;
  }, [state.past]);

  return { doc: state.doc, replace, record, undo };
}
