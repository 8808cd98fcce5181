// The signed-in user's album history and drafts in the shared store, under keys scoped by user.
import { events } from "../../host";
import { isRecord } from "../../lib/json";
import { albumHistoryUser } from "../../service/albumHistoryUser";
import type { GeneratedAlbum } from "../../service/endpoints/albums";
import { storeKeys } from "../../service/keys";
import { storeDelete, storeGet, storeSet } from "../../service/store";
import type { AlbumHistoryEntry, AlbumHistoryIndexEntry } from "../session/types";

export const HISTORY_CHANGED = "album-history-changed";

/** A saved album result with the time it was saved. */
export type LocalDraft = GeneratedAlbum & { savedAt: number };

export function signedInUser(): string {
  const user = albumHistoryUser();
  if (!user) throw new Error("Sign in required to save album history");
  return user;
}

const isIndexEntry = (v: unknown): v is AlbumHistoryIndexEntry => isRecord(v) && typeof v.id === "string" && typeof v.bookingId === "string";

export async function readIndex(user: string): Promise<AlbumHistoryIndexEntry[]> {
  const list = await storeGet(storeKeys.albumHistoryIndex(user));
  return Array.isArray(list) ? list.filter(isIndexEntry).sort((a, b) => b.savedAt - a.savedAt) : [];
}

export async function writeIndex(user: string, index: AlbumHistoryIndexEntry[]): Promise<void> {
  await storeSet(
    storeKeys.albumHistoryIndex(user),
    [...index].sort((a, b) => b.savedAt - a.savedAt),
  );
}

export async function readEntry(user: string, id: string): Promise<AlbumHistoryEntry | null> {
  const value = await storeGet(storeKeys.albumHistory(user, id));
  return isIndexEntry(value) ? (value as AlbumHistoryEntry) : null;
}

export async function writeEntry(user: string, entry: AlbumHistoryEntry): Promise<void> {
  await storeSet(storeKeys.albumHistory(user, entry.id), entry);
}

export async function deleteEntryRecord(user: string, id: string): Promise<void> {
  await storeDelete(storeKeys.albumHistory(user, id));
}

/** The draft key of an album; entries from before albums had ids use their booking's. */
export const draftOwner = (e: { albumId?: string; bookingId: string }): string => e.albumId || e.bookingId;

export async function readLocalDraft(user: string, owner: string): Promise<LocalDraft | null> {
  const value = await storeGet(storeKeys.albumDraft(user, owner));
  return isRecord(value) && isRecord(value.album) ? (value as unknown as LocalDraft) : null;
}

export async function saveLocalDraft(owner: string, result: GeneratedAlbum, now = Date.now()): Promise<void> {
  await storeSet(storeKeys.albumDraft(signedInUser(), owner), { album: result.album, photos: result.photos, savedAt: now });
}

export async function deleteLocalDraft(user: string, owner: string): Promise<void> {
  await storeDelete(storeKeys.albumDraft(user, owner));
}

/** Tells every window that the history changed; a window that cannot be told reads it on its next load. */
export function announceHistoryChange(): void {
  events.emit(HISTORY_CHANGED, {}).catch((e: unknown) => console.warn("album-history-changed not delivered:", e));
}
