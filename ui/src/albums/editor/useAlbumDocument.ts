// The album the window shows, its replacements with undo, and where each one is kept: the
// hand-over record (so the window reopens on it) and, when saved, the service's draft.
import { useCallback, useEffect, useRef, useState } from "react";
import { events } from "../../host";
import { saveAlbumDraft, type GeneratedAlbum } from "../../service/endpoints/albums";
import { writeEditorSession, type EditorDocument, type EditorSession } from "../session";

const UNDO_LIMIT = 40;

/** PUTs the album as the draft and tells the other windows. */
export async function saveDraft(session: Pick<EditorSession, "bookingId" | "albumId">, draft: GeneratedAlbum): Promise<void> {
  if (!session.albumId) throw new Error("This album has no album id");
  await saveAlbumDraft(session.bookingId, session.albumId, { album: draft.album, photos: draft.photos });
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
