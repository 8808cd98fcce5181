// Whether an album already generated for this setup and selection can be reopened instead of generated again.
import type { AlbumHistoryEntry, AlbumHistoryIndexEntry, AlbumSetup } from "../session/types";
import { sameSetup } from "../setup/setupRules";
import { readEntry, signedInUser } from "./historyStore";
import { listHistory } from "./historyEntries";

export interface ReuseQuery {
  bookingId: string;
  albumId?: string;
  setup: AlbumSetup;
  selectedPhotoIds: readonly string[];
  /** The selection was restored from history, so any selection of the entry counts. */
  selectionFromHistory: boolean;
}

/** The photos an entry was made from: its selection, else its document's, else the generated or picker photos. */
export function entryPhotoIds(e: AlbumHistoryEntry): string[] {
  if (e.selectedPhotoIds.length > 0) return e.selectedPhotoIds;
  if (e.document?.selectedPhotoIds.length) return e.document.selectedPhotoIds;
  if (e.generateResponse?.photos.length) return e.generateResponse.photos.map((p) => p.id);
  return e.pickerPhotos.map((p) => p.photo_id);
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  const sorted = [...b].sort();
  return a.length === b.length && [...a].sort().every((id, i) => id === sorted[i]);
}

/** Entries of the album in question, or of the booking for an album without an id. */
export const ofAlbum = (q: Pick<ReuseQuery, "bookingId" | "albumId">) => (e: AlbumHistoryIndexEntry) =>
  q.albumId ? e.albumId === q.albumId : e.bookingId === q.bookingId;

export function isReusable(entry: AlbumHistoryEntry, q: ReuseQuery): boolean {
  return !!entry.generateResponse && sameSetup(entry.setup, q.setup) && (q.selectionFromHistory || sameIds(entryPhotoIds(entry), q.selectedPhotoIds));
}

/** The album's newest finished entry when it was made with this setup and selection. */
export async function findReusableEntry(q: ReuseQuery): Promise<AlbumHistoryEntry | null> {
  const newest = (await listHistory()).filter(ofAlbum(q)).find((e) => e.status !== "generating");
  if (!newest) return null;
  const entry = await readEntry(signedInUser(), newest.id);
  return entry && isReusable(entry, q) ? entry : null;
}
