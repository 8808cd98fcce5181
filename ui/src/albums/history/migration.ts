// History and drafts from before they were kept per user: moved under the signed-in user once.
import { isRecord } from "../../lib/json";
import type { GeneratedAlbum } from "../../service/endpoints/albums";
import { storeKeys, storePrefixes, type StorePrefix } from "../../service/keys";
import { storeDelete, storeGet, storeKeysWithPrefix, storeSet } from "../../service/store";
import type { AlbumHistoryEntry, AlbumHistoryIndexEntry } from "../session/types";
import { indexLine, withFacts } from "./entryFacts";
import { readIndex, writeEntry, writeIndex } from "./historyStore";
import { pickerPhotosOf, setupOf } from "./savedAlbum";

const legacyIndexName = storeKeys.legacyAlbumHistoryIndex.name;

/** Unscoped keys of a family, without the indexes and scoped keys that share its beginning. */
async function legacyIds(prefix: StorePrefix): Promise<string[]> {
  return (await storeKeysWithPrefix(prefix))
    .filter((k) => !k.startsWith(legacyIndexName) && !k.startsWith(`${prefix.name}_`))
    .map((k) => k.slice(prefix.name.length));
}

async function moveLegacyHistory(user: string): Promise<void> {
  if ((await readIndex(user)).length > 0) return;
  const legacyIndex = await storeGet(storeKeys.legacyAlbumHistoryIndex);
  if (!Array.isArray(legacyIndex)) return;
  for (const id of await legacyIds(storePrefixes.legacyAlbumHistory)) {
    const record = await storeGet(storeKeys.legacyAlbumHistory(id));
    if (record !== null) await storeSet(storeKeys.albumHistory(user, id), record);
    await storeDelete(storeKeys.legacyAlbumHistory(id));
  }
  await storeSet(storeKeys.albumHistoryIndex(user), legacyIndex);
  await storeDelete(storeKeys.legacyAlbumHistoryIndex);
}

function entryFromDraft(bookingId: string, draft: GeneratedAlbum & { savedAt?: number }): AlbumHistoryEntry {
  const pickerPhotos = pickerPhotosOf(draft);
  return withFacts({
    id: crypto.randomUUID(),
    bookingId,
    savedAt: typeof draft.savedAt === "number" ? draft.savedAt : Date.now(),
    albumTitle: "",
    photoCount: 0,
    spreadCount: 0,
    albumSizeLabel: "",
    status: "ready",
    setup: setupOf(draft),
    selectedPhotoIds: pickerPhotos.map((p) => p.photo_id),
    pickerPhotos,
    generateResponse: { album: draft.album, photos: draft.photos },
  });
}

/**
 * Unscoped drafts become history entries of their booking; a booking that already has history
 * keeps the draft under the user's own key instead.
 */
async function importLegacyDrafts(user: string): Promise<void> {
  const bookingIds = await legacyIds(storePrefixes.legacyAlbumDraft);
  if (bookingIds.length === 0) return;
  let index: AlbumHistoryIndexEntry[] = await readIndex(user);
  for (const bookingId of bookingIds) {
    const draft = await storeGet(storeKeys.legacyAlbumDraft(bookingId));
    if (isRecord(draft) && isRecord(draft.album) && Array.isArray(draft.photos)) {
      const saved = draft as unknown as GeneratedAlbum & { savedAt?: number };
      if (index.some((e) => e.bookingId === bookingId)) {
        if ((await storeGet(storeKeys.albumDraft(user, bookingId))) === null) await storeSet(storeKeys.albumDraft(user, bookingId), saved);
      } else {
        const entry = entryFromDraft(bookingId, saved);
        await writeEntry(user, entry);
        index = [indexLine(entry), ...index];
      }
    }
    await storeDelete(storeKeys.legacyAlbumDraft(bookingId));
  }
  await writeIndex(user, index);
}

let running: Promise<void> | null = null;

/** Moves unscoped history and drafts under `user`; concurrent callers share one run. */
export function migrateLegacyHistory(user: string): Promise<void> {
  running ??= (async () => {
    try {
      await moveLegacyHistory(user);
      await importLegacyDrafts(user);
    } finally {
      running = null;
    }
  })();
  return running;
}
