// The hand-over record between the main window and the editor window, kept in the shared store.
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";
import type { EditorSession } from "./types";

const VERIFY_ATTEMPTS = 10;
const VERIFY_PAUSE_MS = 50;

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export async function readEditorSession(sessionId: string): Promise<EditorSession | null> {
  const value = await storeGet(storeKeys.albumEditorSession(sessionId));
  return value && typeof value === "object" ? (value as EditorSession) : null;
}

/** Writes the session and reads it back, so the editor window never starts before it is on disk. */
export async function writeEditorSession(session: EditorSession): Promise<void> {
  await storeSet(storeKeys.albumEditorSession(session.sessionId), session);
  for (let attempt = 0; attempt < VERIFY_ATTEMPTS; attempt++) {
    if (attempt > 0) await pause(VERIFY_PAUSE_MS);
    const back = await readEditorSession(session.sessionId).catch(() => null);
    if (back?.sessionId === session.sessionId) return;
  }
  throw new Error("Failed to save editor session");
}
