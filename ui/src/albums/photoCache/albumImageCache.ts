// Full-resolution copies of an album's photos on local disk, fetched in the background through
// the host so the editor and the print export can use them without the network.
import { hasHost } from "../../host";
import { cacheAlbumImages } from "../../host/albumImages";
import { albumDownloadUrls } from "../../service/endpoints/albums";
import { storeKeys } from "../../service/keys";
import { storeGet, storeSet } from "../../service/store";

const CHUNK = 6;
const WORKERS = 4;

export interface CachablePhoto {
  storage_key: string;
  export_storage_key?: string;
}

/** Storage key → local path, per booking; loaded from the store once per window. */
const maps = new Map<string, Promise<Record<string, string>>>();

function mapOf(bookingId: string): Promise<Record<string, string>> {
  let map = maps.get(bookingId);
  if (!map) {
    map = storeGet(storeKeys.albumImageCache(bookingId)).then((stored) => {
      const paths: Record<string, string> = {};
      for (const [key, path] of Object.entries(stored ?? {})) if (typeof path === "string") paths[key] = path;
      return paths;
    });
    maps.set(bookingId, map);
  }
  return map;
}

/** Local paths of the booking's cached photos by storage key. */
export const cachedAlbumImages = (bookingId: string): Promise<Readonly<Record<string, string>>> => mapOf(bookingId);

export const cacheKeyOf = (p: CachablePhoto): string => p.export_storage_key || p.storage_key;

/** Caches the photos not cached yet: signed addresses in batches, chunks of 6 on 4 workers, the map saved after each chunk. */
export async function cacheAlbumPhotos(bookingId: string, albumId: string, photos: readonly CachablePhoto[], signal?: AbortSignal): Promise<void> {
  const map = await mapOf(bookingId);
  const keys = [...new Set(photos.map(cacheKeyOf))].filter((k) => !map[k]);
  if (keys.length === 0) return;
  const signed = await albumDownloadUrls(bookingId, albumId, keys);
  const urlOf = new Map(signed.urls.map((u) => [u.storage_key, u.presigned_url]));
  const chunks: string[][] = [];
  for (let i = 0; i < keys.length; i += CHUNK) chunks.push(keys.slice(i, i + CHUNK));
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (next < chunks.length && !failed) {
      signal?.throwIfAborted();
      const chunk = chunks[next++] ?? [];
      try {
        const items = chunk.map((key) => {
          const url = urlOf.get(key);
          if (!url) throw new Error(`No export download URL for storage_key: ${key}`);
          return { url, cache_key: `${bookingId}::${key}`, storage_key: key };
        });
        for (const r of await cacheAlbumImages(items)) map[r.storage_key] = r.path;
        await storeSet(storeKeys.albumImageCache(bookingId), { ...map });
      } catch (e) {
        failed = true;
        throw e;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(WORKERS, chunks.length) }, worker));
}

const isAbort = (e: unknown) => e instanceof DOMException && e.name === "AbortError";

/** Starts caching without waiting; only inside the desktop host, failures logged. */
export function startBackgroundPhotoCache(bookingId: string, albumId: string, photos: readonly CachablePhoto[], signal?: AbortSignal): void {
  if (!hasHost()) return;
  cacheAlbumPhotos(bookingId, albumId, photos, signal).catch((e: unknown) => {
    if (!isAbort(e)) console.warn("[album-image-cache] background cache failed:", e);
  });
}
