// What the service already holds: names in the gallery (duplicates are never sent) and stored
// objects of this upload session (sent before an interruption).
import { getGallery, type Gallery } from "../service/endpoints/galleries";
import { checkUploadedFiles } from "../service/endpoints/uploads";
import { comparableName } from "./fileTypes";
import type { QueueEntry, UploadType } from "./types";

export const CHECK_BATCH = 200;

const LIST_OF_TYPE: Record<UploadType, "files" | "edited_files" | "extra_files"> = {
  selection: "files",
  edited: "edited_files",
  extra: "extra_files",
};

/** Comparable names of the gallery's files of one upload type; a failure reads as none. */
export async function galleryNames(eventId: string | undefined, uploadType: UploadType): Promise<Set<string>> {
  if (!eventId) return new Set();
  try {
    const gallery: Gallery = await getGallery(eventId);
    const list: unknown[] = gallery[LIST_OF_TYPE[uploadType]] ?? [];
    return new Set(
      list.flatMap((f) => {
        const o = (f ?? {}) as Record<string, unknown>;
        const name = typeof o.file_name === "string" ? o.file_name : typeof o.name === "string" ? o.name : undefined;
        return name ? [comparableName(name)] : [];
      }),
    );
  } catch (e) {
    console.warn("[uploads] loading the gallery's files failed:", e);
    return new Set();
  }
}

/**
 * Storage keys of unfinished entries that the service reports as stored, asked per upload
 * session in batches of 200; a failed batch ends the check of its session.
 */
export async function heldStorageKeys(entries: readonly QueueEntry[], fallbackSession: string | null): Promise<Set<string>> {
  const bySession = new Map<string, { storage_key: string; size: number }[]>();
  for (const e of entries) {
    const session = e.sessionUploadId ?? fallbackSession;
    if (e.status === "completed" || !e.storageKey || !session) continue;
    bySession.set(session, [...(bySession.get(session) ?? []), { storage_key: e.storageKey, size: e.size }]);
  }
  const held = new Set<string>();
  for (const [session, files] of bySession) {
    try {
      for (let i = 0; i < files.length; i += CHECK_BATCH) {
        for (const key of await checkUploadedFiles({ upload_id: session, files: files.slice(i, i + CHECK_BATCH) })) held.add(key);
      }
    } catch (e) {
      console.warn("[uploads] checking stored files failed:", e);
    }
  }
  return held;
}
