// The local album history: entries are created when a generation starts, settled with its
// result, and deleted with the care that keeps each album's draft pointing at its newest result.
import { albumHistoryUser } from "../../service/albumHistoryUser";
import type { GeneratedAlbum, PickerPhoto } from "../../service/endpoints/albums";
import type { AlbumHistoryEntry, AlbumHistoryIndexEntry, AlbumSetup, EditorDocument, HistoryStatus } from "../session/types";
import { indexLine, withFacts } from "./entryFacts";
import {
  announceHistoryChange,
  deleteEntryRecord,
  deleteLocalDraft,
  draftOwner,
  readEntry,
  readIndex,
  saveLocalDraft,
  signedInUser,
  writeEntry,
  writeIndex,
} from "./historyStore";
import { migrateLegacyHistory } from "./migration";

export const HISTORY_LIMIT = 40;

export interface NewHistoryEntry {
  bookingId: string;
  albumId?: string;
  clientName?: string;
  bookingTitle?: string;
  setup: AlbumSetup;
  selectedPhotoIds: string[];
  pickerPhotos: PickerPhoto[];
  status?: HistoryStatus;
  generationMessage?: string;
  generateResponse?: GeneratedAlbum;
  document?: EditorDocument;
}

/** Writes the entry, then the index with it first; entries past the newest 40 are removed whole. */
export async function createHistoryEntry(fields: NewHistoryEntry, now = Date.now()): Promise<AlbumHistoryEntry> {
  const user = signedInUser();
  await migrateLegacyHistory(user);
  const entry = withFacts({ ...fields, id: crypto.randomUUID(), savedAt: now, albumTitle: "", photoCount: 0, spreadCount: 0, albumSizeLabel: "" });
  await writeEntry(user, entry);
  const index = [indexLine(entry), ...(await readIndex(user)).filter((e) => e.id !== entry.id)].sort((a, b) => b.savedAt - a.savedAt);
  await writeIndex(user, index.slice(0, HISTORY_LIMIT));
  for (const evicted of index.slice(HISTORY_LIMIT)) await deleteEntryRecord(user, evicted.id);
  announceHistoryChange();
  return entry;
}

/** Stores a result and/or document on the entry and marks it ready; null when the entry is gone. */
export async function updateHistoryEntry(
  id: string,
  change: { generateResponse?: GeneratedAlbum; document?: EditorDocument },
  now = Date.now(),
): Promise<AlbumHistoryEntry | null> {
  const user = signedInUser();
  const current = await readEntry(user, id);
  if (!current) return null;
  const entry = withFacts({
    ...current,
    ...(change.generateResponse ? { generateResponse: change.generateResponse } : {}),
    ...(change.document ? { document: change.document } : {}),
    status: "ready",
    generationMessage: undefined,
    savedAt: now,
  });
  await writeEntry(user, entry);
  await writeIndex(user, [indexLine(entry), ...(await readIndex(user)).filter((e) => e.id !== id)]);
  announceHistoryChange();
  return entry;
}

export function completeHistoryEntry(id: string, result: GeneratedAlbum, document?: EditorDocument): Promise<AlbumHistoryEntry | null> {
  return updateHistoryEntry(id, { generateResponse: result, document });
}

/** Removes an entry only while it is still generating (a cancelled or failed start). */
export async function discardGeneratingEntry(id: string): Promise<void> {
  const user = signedInUser();
  const entry = await readEntry(user, id);
  if (entry?.status !== "generating") return;
  await deleteEntryRecord(user, id);
  await writeIndex(
    user,
    (await readIndex(user)).filter((e) => e.id !== id),
  );
  announceHistoryChange();
}

const sameAlbum = (a: AlbumHistoryIndexEntry, b: AlbumHistoryIndexEntry) => draftOwner(a) === draftOwner(b);

/**
 * Deletes an entry. The album's draft goes with its last entry; otherwise, when the deleted
 * entry was the album's newest, the newest remaining entry's result becomes the draft.
 */
export async function deleteHistoryEntry(id: string): Promise<void> {
  const user = signedInUser();
  const index = await readIndex(user);
  const gone = index.find((e) => e.id === id) ?? (await readEntry(user, id));
  await deleteEntryRecord(user, id);
  const rest = index.filter((e) => e.id !== id);
  await writeIndex(user, rest);
  if (gone) {
    const siblings = rest.filter((e) => sameAlbum(e, gone)).sort((a, b) => b.savedAt - a.savedAt);
    const owner = draftOwner(gone);
    const [newestLeft] = siblings;
    if (!newestLeft) await deleteLocalDraft(user, owner);
    else if (newestLeft.savedAt <= gone.savedAt) {
      const newest = await readEntry(user, newestLeft.id);
      if (newest?.generateResponse) await saveLocalDraft(owner, newest.generateResponse);
    }
  }
  announceHistoryChange();
}

/** The index, newest first; empty when nobody is signed in. */
export async function listHistory(): Promise<AlbumHistoryIndexEntry[]> {
  const user = albumHistoryUser();
  if (!user) return [];
  await migrateLegacyHistory(user);
  return readIndex(user);
}

export async function getHistoryEntry(id: string): Promise<AlbumHistoryEntry | null> {
  const user = albumHistoryUser();
  return user ? readEntry(user, id) : null;
}
